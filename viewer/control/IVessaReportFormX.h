// IVessaReportFormX: the programming surface of the report viewer control,
// as pages, host programs and scripts call it. Every method answers a status
// (kHrOk, or a failing code; nothing is thrown at the caller); results come
// back through out-arguments. The dispatch table (TVessaReportDispatch)
// calls these by name or dispatch id.
//
// Booleans cross this surface as C++ bool; the dispatch layer turns them into
// the scripting Boolean (True = -1) and back.
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TViewerPageWindow;
class TViewerPageDocument;

using HRESULT = int32_t;
inline constexpr HRESULT kHrOk = 0;
inline constexpr HRESULT kHrFail = int32_t(0x80004005u);  // the call raised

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

  // ---- properties (get and put; a read-only one has no put) ----
  virtual HRESULT Get_Visible(bool& value) = 0;
  virtual HRESULT Set_Visible(bool value) = 0;
  virtual HRESULT Get_AutoScroll(bool& value) = 0;
  virtual HRESULT Set_AutoScroll(bool value) = 0;
  virtual HRESULT Get_AutoSize(bool& value) = 0;
  virtual HRESULT Set_AutoSize(bool value) = 0;
  virtual HRESULT Get_AxBorderStyle(TxActiveFormBorderStyle& value) = 0;
  virtual HRESULT Set_AxBorderStyle(TxActiveFormBorderStyle value) = 0;
  virtual HRESULT Get_Caption(AnsiString& value) = 0;
  virtual HRESULT Set_Caption(const AnsiString& value) = 0;
  virtual HRESULT Get_Color(uint32_t& value) = 0;  // an OLE colour: 0x00BBGGRR
  virtual HRESULT Set_Color(uint32_t value) = 0;
  // The font as its description ("name,height,style"), in place of a font object.
  virtual HRESULT Get_Font(AnsiString& value) = 0;
  virtual HRESULT Set_Font(const AnsiString& value) = 0;
  virtual HRESULT Get_KeyPreview(bool& value) = 0;
  virtual HRESULT Set_KeyPreview(bool value) = 0;
  virtual HRESULT Get_PixelsPerInch(int32_t& value) = 0;
  virtual HRESULT Set_PixelsPerInch(int32_t value) = 0;
  virtual HRESULT Get_PrintScale(TxPrintScale& value) = 0;
  virtual HRESULT Set_PrintScale(TxPrintScale value) = 0;
  virtual HRESULT Get_Scaled(bool& value) = 0;
  virtual HRESULT Set_Scaled(bool value) = 0;
  virtual HRESULT Get_Active(bool& value) = 0;
  virtual HRESULT Get_DropTarget(bool& value) = 0;
  virtual HRESULT Set_DropTarget(bool value) = 0;
  virtual HRESULT Get_HelpFile(AnsiString& value) = 0;
  virtual HRESULT Set_HelpFile(const AnsiString& value) = 0;
  virtual HRESULT Get_ScreenSnap(bool& value) = 0;
  virtual HRESULT Set_ScreenSnap(bool value) = 0;
  virtual HRESULT Get_SnapBuffer(int32_t& value) = 0;
  virtual HRESULT Set_SnapBuffer(int32_t value) = 0;
  virtual HRESULT Get_DoubleBuffered(bool& value) = 0;
  virtual HRESULT Set_DoubleBuffered(bool value) = 0;
  virtual HRESULT Get_AlignDisabled(bool& value) = 0;
  virtual HRESULT Get_VisibleDockClientCount(int32_t& value) = 0;
  virtual HRESULT Get_Enabled(bool& value) = 0;
  virtual HRESULT Set_Enabled(bool value) = 0;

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

}  // namespace vr
