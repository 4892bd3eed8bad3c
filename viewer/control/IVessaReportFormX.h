// IVessaReportFormX: the programming surface of the report viewer control,
// as pages, host programs and scripts call it. Every method answers a status
// (kHrOk, or a failing code; nothing is thrown at the caller); results come
// back through out-arguments. The dispatch table (TVessaReportDispatch)
// calls these by name or dispatch id; the properties are the rows of one
// table (FormXProperties), which the dispatch and the control both read.
//
// Booleans cross this surface as C++ bool; the dispatch layer turns them into
// the scripting Boolean (True = -1) and back.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TViewerPageWindow;
class TViewerPageDocument;
class TVessaReportMain;

using HRESULT = int32_t;
inline constexpr HRESULT kHrOk = 0;
inline constexpr HRESULT kHrFail = int32_t(0x80004005u);  // the call raised
inline constexpr HRESULT kHrMemberNotFound = int32_t(0x80020003u);  // a put of a read-only property
inline constexpr HRESULT kHrUnknownName = int32_t(0x80020006u);     // no member of that name or id

// The scripting Boolean's True.
inline constexpr int32_t kScriptTrue = -1;

// One argument, result or property value.
struct TDispValue {
  enum TKind { vkEmpty, vkInt, vkBool, vkText };
  TKind Kind = vkEmpty;
  int32_t Int = 0;   // vkInt; vkBool as the scripting Boolean (kScriptTrue or 0)
  AnsiString Text;  // vkText (CP936)

  static TDispValue OfInt(int32_t v) { return {vkInt, v, {}}; }
  static TDispValue OfBool(bool v) { return {vkBool, v ? kScriptTrue : 0, {}}; }
  static TDispValue OfText(AnsiString v) { return {vkText, 0, std::move(v)}; }
};

// The kind of a member's argument or value.
enum class TDispType {
  None,           // no result
  Bool,
  Int,
  Color,          // an OLE colour, 0x00BBGGRR, carried as an integer
  Text,
  BorderStyle,    // TxActiveFormBorderStyle
  PrintScale,     // TxPrintScale
  PageWindow,     // the page's window: a name, or empty for none
  PageDocument,   // the page's document: a name, or empty for none
};

// One property of the control, declared once: its name and dispatch id,
// the kind of its value, and its get and put (nullptr: read-only). The
// rows read and write the active form's own properties of the same name.
struct TFormXProperty {
  const char* Name;
  int32_t DispId;
  TDispType Type;
  bool PutByReference;  // a put by reference is a put (the font)
  HRESULT (*Get)(TVessaReportMain& form, TDispValue& value);
  HRESULT (*Put)(TVessaReportMain& form, const TDispValue& value);
  bool ReadOnly() const { return Put == nullptr; }
};

// The control's properties, in the order of the interface.
const std::vector<TFormXProperty>& FormXProperties();

// The border styles of the control's frame.
enum TxActiveFormBorderStyle : int32_t { afbNone = 0, afbSingle = 1, afbSunken = 2, afbRaised = 3 };
enum TxPrintScale : int32_t { poNone = 0, poProportional = 1, poPrintToFit = 2 };
enum TxMouseButton : int32_t { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

// The control's events; a host connects one sink. OnKeyPress may change the
// key it is given.
class IVessaReportFormXEvents {
 public:
  virtual ~IVessaReportFormXEvents() = default;
  virtual void OnActivate() {}
  virtual void OnClick() {}
  virtual void OnCreate() {}
  virtual void OnDblClick() {}
  virtual void OnDestroy() {}
  virtual void OnDeactivate() {}
  virtual void OnKeyPress(int16_t& key) {}
  virtual void OnPaint() {}
};

class IVessaReportFormX {
 public:
  virtual ~IVessaReportFormX() = default;

  // ---- properties ----
  // The property of that dispatch id (a row of FormXProperties()): a get
  // fills value with the property's kind; a put takes a value of that kind
  // (the dispatch converts first). An id that names no property answers
  // kHrUnknownName; a put of a read-only one kHrMemberNotFound.
  virtual HRESULT GetProperty(int32_t dispid, TDispValue& value) = 0;
  virtual HRESULT PutProperty(int32_t dispid, const TDispValue& value) = 0;

  // ---- methods ----
  virtual HRESULT ReportInit(const AnsiString& Value) = 0;
  virtual HRESULT RePreviewReport(int32_t ReportIndex) = 0;
  virtual HRESULT GetParamValue(const AnsiString& ParamName, AnsiString& Value) = 0;
  // Either may be nullptr; neither is owned.
  virtual HRESULT InitApplication(TViewerPageWindow* Win, TViewerPageDocument* Doc) = 0;
  virtual HRESULT SetParamValue(const AnsiString& ParamName, const AnsiString& ParamValue) = 0;
  virtual HRESULT PrintOstraReport(const AnsiString& ReportName) = 0;
  virtual HRESULT CloseApplicaion() = 0;
  virtual HRESULT VessaReportViewerType(int32_t ViewerType) = 0;
  virtual HRESULT InitVessaReportViewerEngine(const AnsiString& ServerUrl) = 0;
  virtual HRESULT InsertReport(const AnsiString& ReportName) = 0;
  virtual HRESULT PutReportParam(const AnsiString& ParamName, const AnsiString& ParamValue) = 0;
  virtual HRESULT Local_LoadReportProject() = 0;
  virtual HRESULT ShowVessaReportForm() = 0;
  virtual HRESULT InitReportEngineParams() = 0;
  virtual HRESULT SubmitReportData() = 0;
  virtual HRESULT CloseErrorFormNum(int32_t MinNum) = 0;
  virtual HRESULT ExportToFile(const AnsiString& ReportName, const AnsiString& FileName, bool ShowDialog,
                               const AnsiString& Option) = 0;
  virtual HRESULT GetPageCount(const AnsiString& ReportName, int32_t& Count) = 0;
  virtual HRESULT setPrinter(const AnsiString& print) = 0;
  virtual HRESULT GetVessaVersion(int32_t& Version) = 0;

  // ---- events ----
  // The connected sink (nullptr disconnects); not owned.
  virtual void SetEventSink(IVessaReportFormXEvents* sink) = 0;
};

// What a failing method of a control said about its failure, kept per
// thread until it is taken (the error information of a scripting host):
// the dispatch adds it to the failure's message. Taking it empties it.
void SetControlErrorInfo(const AnsiString& text);
AnsiString TakeControlErrorInfo();

}  // namespace vr
