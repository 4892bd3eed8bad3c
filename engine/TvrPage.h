// TvrPage: one page of a report template, a report page (built into
// prepared pages) or a dialog page (shown before the report pages are
// built). It owns its objects and its script, keeps its paper and the
// metrics the engine printer computes for it, reads and writes its record
// of the template stream, and answers its properties by name.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/EngineState.h"
#include "engine/TvrObject.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrView.h"
#include "platform/graphics/Graphics.h"

namespace vr {

class TStream;
class TvrPageBuilder;

inline constexpr uint8_t ptReportPage = 0;
inline constexpr uint8_t ptDialogPage = 1;
// Dialog border styles and positions as the page keeps them.
inline constexpr uint8_t kBorderSizeable = 2, kBorderDialog = 3;
inline constexpr uint8_t kPositionDesigned = 0, kPositionScreenCenter = 4;
// First byte of a page record this engine writes (a 32-bit -1).
inline constexpr int32_t kPageRecordMarker = -1;
// What a stored page may hold: paper sides in tenths of a millimetre (10 m)
// and margins in pixels (about 10 m); a template beyond them is damaged.
inline constexpr int32_t kMaxStoredPaperSide = 100000;
inline constexpr int32_t kMaxStoredPageMargin = 40000;
// Template version from which page records carry bin and dialog fields.
inline constexpr uint8_t kVersionPageDialog = 24;

class TvrPage : public TvrObject, public TvrPageLink {
 public:
  VR_CLASS_NAME(TvrPage)
  TvrPage(int paperSize, int width, int height, uint8_t orientation, int bin);
  ~TvrPage() override;

  int32_t PageNumber = -1;
  int32_t pgSize = 0;
  int32_t pgWidth = 0, pgHeight = 0;  // tenths of a millimetre
  TRect pgMargins{0, 0, 0, 0};       // left, top, right, bottom (pixels)
  uint8_t pgOr = 0;                   // 0 portrait, 1 landscape
  int32_t pgBin = kDefaultBin;
  uint16_t PrintToPrevPage = 0;
  uint16_t UseMargins = 0xFFFF;
  TvrPrnInfo PrnInfo;
  int32_t ColCount = 0;
  int32_t ColWidth = 0;
  int32_t ColGap = 0;
  uint8_t PageType = ptReportPage;
  // The page's objects in order; also Objects(). The page owns what
  // AddObject gave it; an entry of an object that another object owns
  // (OwnedByObject, put on the list only while shown) is borrowed.
  TReportObjectList ObjectList;
  uint8_t BorderStyle = kBorderDialog;
  AnsiString Caption = "Form";
  TColor Color = clBtnFace;
  int32_t DialogLeft = 220, DialogTop = 120, DialogWidth = 380, DialogHeight = 300;
  uint8_t Position = kPositionScreenCenter;
  TStringList Script;
  bool Visible = true;
  // The running build of the page (bands to show, new pages), for a host
  // that builds it by hand; none outside a build.
  TvrPageBuilder* Builder = nullptr;

  void SetPaper(int paperSize, int width, int height, uint8_t orientation, int bin);

  // Frees the page's own objects and empties the list.
  void ClearObjects();
  // Takes the entry out of the list and frees the object when it is the
  // page's.
  void DeleteObject(int index);
  // Takes the first object of that name out of the list without freeing it:
  // a page's own object is handed to the caller, a borrowed one gives
  // nothing.
  std::unique_ptr<TvrView> RemoveObject(const AnsiString& name);
  // Takes the borrowed entries (OwnedByObject) out of the list.
  void DropOwnedObjects();
  int IndexOfObjectID(int32_t id) const;
  // Takes ownership of the view and appends it; the view, for the caller to
  // go on setting up.
  template <class T>
  T* AddObject(std::unique_ptr<T> view) {
    T* added = view.get();
    AdoptObject(std::move(view));
    return added;
  }

  // Printable limits in pixels.
  int LeftLimit() override;
  int TopLimit();
  int RightLimit() override;
  int BottomLimit();
  // Height taken off the bottom limit while building (the page footer);
  // the page build sets it.
  int FooterHeight = 0;

  TReportObjectList& Objects() override { return ObjectList; }
  int Count() const { return ObjectList.Count(); }
  TvrView* FindObject(const AnsiString& name) override;

  void EditScript();
  void ExecuteScript(const TStringList& script);

  void LoadFromStream(TStream& s);
  void SaveToStream(TStream& s);

  AnsiString PageName() const { return "Page" + IntToStr(PageNumber); }
  // Set and read by name through this table (a dialog page's rows and a
  // report page's).
  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  // A name the table does not know reads as an empty value (Unassigned),
  // not Null.
  Variant GetPropertyValue(const AnsiString& name) override;

 private:
  void AdoptObject(std::unique_ptr<TvrView> view);
  // Takes the page's own object out of ownedObjects_; nothing when the page
  // does not own it.
  std::unique_ptr<TvrView> ReleaseObject(const TvrView* view);
  std::vector<std::unique_ptr<TvrView>> ownedObjects_;  // what the page frees
};

}  // namespace vr
