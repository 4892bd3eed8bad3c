// TvrView: the base of every object placed on a page (bands, text, pictures,
// lines, dialog controls and the add-in kinds). It adds position and size,
// frame, fill, text lines, a script, the common object record of templates
// and prepared pages, frame and background drawing, band alignment and
// printing into a prepared page. Also here: the object list of pages and
// bands, and the intermediate classes TvrControl, TvrNonVisualControl and
// TvrStretcheable.
//
// Coordinates are device pixels of the design surface (96 per inch).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Registries.h"
#include "engine/TvrObject.h"
#include "platform/graphics/Graphics.h"

namespace vr {

class TCanvas;
class TComponent;
class TRecordFields;
class TStream;
class TvrBandLink;
class TvrPopupMenu;
class TvrVariables;
class TDataSet;

// Frame sides of FrameTyp.
inline constexpr uint16_t frRight = 1;
inline constexpr uint16_t frBottom = 2;
inline constexpr uint16_t frLeft = 4;
inline constexpr uint16_t frTop = 8;
inline constexpr uint16_t frAll = frRight | frBottom | frLeft | frTop;
// Frame styles.
inline constexpr uint16_t fsSolid = 0, fsDash = 1, fsDot = 2, fsDashDot = 3, fsDashDotDot = 4, fsDouble = 5;
// Flags bit of every view: the object grows with its content.
inline constexpr uint16_t flStretched = 1;
// Restriction bits.
inline constexpr uint16_t vrNoMemoEdit = 1, vrNoScriptEdit = 2, vrNoContentsEdit = 4, vrNoModify = 8,
                          vrNoResize = 16, vrNoMove = 32, vrNoDelete = 64;
// Band alignment.
enum TBandAlign : uint8_t { baNone, baLeft, baRight, baCenter, baWidth, baBottom, baTop, baRest };
// The platform's Round: to nearest, ties to even, held to the int range (NaN
// gives the lowest int). Inline and without a library call: every object
// drawn places its coordinates through it. Below 2^52, adding 2^52 and taking
// it away again leaves the whole number nearest to |v| in the default
// rounding (ties to even); from 2^52 on every double is whole already.
inline int RoundToEven(double v) {
  constexpr double kWholeFrom = 4503599627370496.0;  // 2^52
  double r = v;
  if (const double a = __builtin_fabs(v); a < kWholeFrom) r = __builtin_copysign((a + kWholeFrom) - kWholeFrom, v);
  if (!(r >= -2147483648.0)) return -2147483647 - 1;
  if (r > 2147483647.0) return 2147483647;
  return static_cast<int>(r);
}

// The face of the captions that bands, pictures and sub-reports draw on the
// design surface: 宋体, 9 points, black, in the default character set.
TFont ObjectCaptionFont();

// Record versions and markers of the common object record.
inline constexpr uint8_t kViewRecordFormat = 2;      // RecordFormat written
inline constexpr uint8_t kFirstBandAlignFormat = 2;  // RecordFormat that carries BandAlign
inline constexpr uint8_t kVersionName23 = 23;        // Name in template records; Script, Visible
inline constexpr uint8_t kVersionRecordHeader = 24;  // Name always, formats, restrictions, tag, gaps
inline constexpr uint8_t kVersionObjectID = 26;
inline constexpr uint8_t kVersionDataRow = 29;       // DataRowIndex, ControlSubReport
inline constexpr uint8_t kVersionAlignXView = 31;
inline constexpr uint8_t kVersionPrintVisible = 35;
inline constexpr uint8_t kVersionNameEditable = 36;  // NameEditable, OwnedByObject
inline constexpr uint8_t kVersionFrameAngle = 38;
// Stored frame widths up to this are whole widths; above it, thousandths.
inline constexpr int32_t kFrameWidthWholeLimit = 10;
inline constexpr int kMaxUniqueNameNumber = 10000;

// The frame width as the record stores it, and back. A width that the
// record cannot carry exactly (0 < w < 0.0105) is written as the nearest
// value it can hold; a negative width is written as 0.
int32_t EncodeFrameWidth(float width);
float DecodeFrameWidth(int32_t stored);

class TvrView;

// An ordered list of views; it never frees them (pages and bands do).
class TReportObjectList : public TObject {
 public:
  VR_CLASS_NAME(TReportObjectList)
  bool Sorted = false;  // keep reading order (Top, then Left)
  int Count() const { return static_cast<int>(items_.size()); }
  TvrView* GetItem(int index) const;
  TvrView* operator[](int index) const { return GetItem(index); }
  void SetItem(int index, TvrView* v);
  void Delete(int index);
  int IndexOf(const TvrView* v) const;
  void Insert(int index, TvrView* v);
  TvrView* Last() const;  // EListError on an empty list
  int Add(TvrView* v);    // -1 for none
  void Clear() { items_.clear(); }

 private:
  std::vector<TvrView*> items_;
};

class TvrView : public TvrObject {
 public:
  VR_CLASS_NAME(TvrView)
  TvrView();

  // Set through the virtual accessors below.
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool Selected = false;
  bool PrintVisible = true;      // false: not drawn on a printer
  struct TSavedCoords {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0, GapX = 0, GapY = 0;
    float FrameWidth = 0;
  } SavedCoords;                 // what BeginDraw changes
  AnsiString BaseName = "View";  // prefix of generated names
  TCanvas* Canvas = nullptr;     // set by Draw and ApplyBandAlign; not owned
  TRect DrawRect;                // inside the frame lines, set by BeginDraw
  TStringList EvaluatedText;     // the lines after expansion
  TDataSet* BoundDataSet = nullptr;  // not owned
  AnsiString BoundField;
  bool PreparedMode = false;     // the record is a prepared page's
  AnsiString Name;               // unique within the report
  uint8_t ObjectType = gtAddIn;  // type code of the object record
  uint8_t RecordFormat = 0;
  uint8_t RecordSubFormat = 0;
  int32_t ObjectID = 0;          // set by CreateViewByType
  int32_t Reserved = 0;          // stored after ObjectID, never used
  double ScaleX = 1, ScaleY = 1;
  int32_t OffsetX = 0, OffsetY = 0;
  bool IsPrinting = false;       // drawing prepared pages on a printer
  int32_t OldLeft = 0, OldTop = 0;
  uint16_t Flags = flStretched;
  uint16_t FrameTyp = 0;         // frame sides (bands: band type)
  float FrameWidth = 1.0f;
  TColor FrameColor = 0;
  uint16_t FrameStyle = fsSolid;
  uint16_t FrameAngStyle = 0;    // diagonals 0..6
  TColor FillColor = clNone;     // transparent
  int32_t FormatCode = 0;        // 2 decimals with the system separator
  AnsiString FormatText;
  uint16_t Visible = 0xFFFF;     // 0 hidden
  int32_t GapX = 2, GapY = 1;
  uint16_t Restrictions = 0;
  AnsiString Tag;
  TStringList Memo;              // the object's text lines
  TStringList Script;            // run before the object prints
  uint8_t BandAlign = baNone;
  TvrBandLink* ParentBand = nullptr;  // not owned
  int32_t DataRowIndex = -1;
  AnsiString ControlSubReport;
  bool HasControlSubReport = false;
  AnsiString AlignXView;
  bool NameEditable = true;
  bool OwnedByObject = false;

  bool IsVisible() const { return Visible != 0; }

  // The properties of every view (TvrPropertyTable.h).
  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }

  // ---- virtual operations after TvrObject's, in slot order ----
  Variant CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                     const Variant& p3) override;
  virtual void DrawBackground();
  virtual void DrawFrame();
  virtual void LoadFromBlob(const Variant& field) {}
  virtual void HookView() {}
  virtual void AfterLoad() {}
  virtual int GetLeft() { return Left; }
  virtual void SetLeft(int v) { Left = v; }
  virtual int GetTop() { return Top; }
  virtual void SetTop(int v) { Top = v; }
  virtual int GetWidth() { return Width; }
  virtual void SetWidth(int v);
  virtual int GetHeight() { return Height; }
  virtual void SetHeight(int v) { Height = v; }
  virtual void SetSelected(bool v);
  virtual bool GetSelected() { return Selected; }
  virtual void BeginDraw();
  virtual void EndDraw();
  // Each kind draws itself; the base draws nothing.
  virtual void Draw(TCanvas& canvas) {}
  virtual void PrintToStream(TStream& stream);
  virtual void ExportData();
  virtual void LoadFromStream(TStream& stream);
  virtual void SaveToStream(TStream& stream);
  virtual void SaveToLr3(TStream& stream) {}  // the XML report form writer fills it in
  virtual void SizeChanged() {}
  virtual void FillPopupMenu(TvrPopupMenu& menu);
  virtual TRegion GetClipRegion(bool grow);
  virtual void ShowEditor() {}
  // True when the object may stay where it is; false after it moved it.
  virtual bool CheckPlacement() { return true; }
  virtual AnsiString GetPlaceholderText() { return {}; }
  // The component a dialog-page object wraps; none for report objects.
  virtual TComponent* WrappedComponent() { return nullptr; }
  // An object other than a text object that hands its text to the exports
  // as text lines gives the font of the line it is exporting; false for
  // every other object.
  virtual bool ExportLineFont(TFont& font) { return false; }
  // What such an object draws beside its lines (a table's rules): filled
  // rectangles from the object's top-left corner, unscaled.
  struct TExportRule {
    TRect Rect;
    TColor Color = 0;
  };
  virtual void ExportRules(std::vector<TExportRule>& rules) {}
  // A rich-text object's text for the exports: its plain text, or its RTF
  // source; false for every other object.
  virtual bool RichExportText(bool plainText, AnsiString& text) { return false; }

  // ---- other operations ----
  // Whether the current page still has an object of that name.
  static bool PageHasObject(const AnsiString& name);
  void SetBounds(int left, int top, int width, int height);
  void CreateUniqueName();
  void Assign(TvrView& source);
  void ApplyBandAlign(TCanvas* canvas);
  void ExpandExpressions(AnsiString& text);
  // The steps before an object prints into a prepared page: band
  // alignment, EvaluatedText from Memo, the report's before-print step and
  // the object's script. False when the object is invisible then.
  bool PreparePrint();
  // Writes the object into a prepared page: type byte, class name of an
  // add-in, record.
  void WriteObjectHeader(TStream& stream);
  // Changes every object selected on the designer's page whose
  // Restrictions lack `restriction`, between the designer's before-change
  // and after-change notifications; nothing without a designer.
  static void ChangeSelectedViews(uint16_t restriction, const std::function<void(TvrView&)>& change,
                                  bool notifyAfter = true);

 protected:
  // The common object record's fields, which SaveToStream writes; a kind
  // whose record follows it directly may gather its own fields after them.
  void SaveViewFields(TRecordFields& f);
  // The right and bottom edges in device pixels from the saved coordinates.
  int DeviceRight() const;
  int DeviceBottom() const;
  // One frame line in the current pen (dashed, double or solid).
  void DrawFrameLine(int x1, int y1, int x2, int y2);
  // Every field as it stands (the pointers it holds are not owned).
  TvrView(const TvrView&) = default;
};

// Creates a new object of the type code (0 to 4 built in; 10 the registered
// add-in class of exactly that name), the factory that the template reader
// creates every stored object with. Nothing for a built-in kind not
// installed or another code; an add-in class not registered is a load error
// (EClassNotFound).
std::unique_ptr<TvrView> CreateViewByType(uint8_t typ, const AnsiString& className);

// A dialog-page object that wraps a control. The control layer lands with
// the dialog pages; until then PaintControl draws the object's rectangle.
class TvrControl : public TvrView {
 public:
  VR_CLASS_NAME(TvrControl)
  TvrControl();
  // Lists only the place, visibility and name; the values are the view's.
  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void Draw(TCanvas& canvas) override;
  void FillPopupMenu(TvrPopupMenu& menu) override {}
  virtual void PaintControl();
  void PlaceControl(TObject* parent) {}
};

// A dialog-page component without a visible control.
class TvrNonVisualControl : public TvrControl {
 public:
  VR_CLASS_NAME(TvrNonVisualControl)
  TvrNonVisualControl();
  // Lists only the name and the restrictions.
  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void Draw(TCanvas& canvas) override;
  void PaintControl() override;
};

// Draw modes of stretchable objects, set by the band that prints them.
inline constexpr uint8_t dmPrintWhole = 0;
inline constexpr uint8_t dmHeightCalculated = 1;
inline constexpr uint8_t dmCutOverPages = 2;

// An object whose height can follow its content.
class TvrStretcheable : public TvrView {
 public:
  VR_CLASS_NAME(TvrStretcheable)
  TvrStretcheable() = default;
  uint8_t DrawMode = dmPrintWhole;
  Variant CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                     const Variant& p3) override;
  virtual int CalcHeight() = 0;
  virtual int CalcMinHeight() = 0;
  virtual int CalcSlackHeight() = 0;

 protected:
  TvrStretcheable(const TvrStretcheable&) = default;
};

}  // namespace vr
