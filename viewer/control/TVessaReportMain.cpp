// TVessaReportMain: the control's programming surface, the control
// parameters and the life of the engine behind the window. The window's
// components and handlers are in TVessaReportMain_Window.cpp.
#include "viewer/control/TVessaReportMain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <utility>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "foundation/TfProgressForm.h"
#include "foundation/forms/QtCommonForms.h"
#include "objects/ObjectKinds.h"
#include "output/forms/EngineWindows.h"
#include "output/forms/TQtPreview.h"
#include "platform/graphics/qt/QtCanvas.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/ui/QtText.h"
#include "hosts/TLocalReportManager.h"
#include "viewer/TViewerReports.h"
#include "viewer/TViewerPage.h"
#include "viewer/TVessaViewerGlobals.h"
#include "viewer/control/VessaReportViewerTypeLib.h"
#include "viewer/control/ViewerControlTexts.h"

namespace vr {

namespace {

// Every method of the surface: an error becomes the failing status.
template <class F>
HRESULT Guarded(F&& f) {
  // The body answers success simply by returning, so an early return inside a guarded lambda means
  // kHrOk. A method that must report a failure has to throw.
  try {
    f();
    return kHrOk;
  } catch (const std::exception& e) {
    // The text waits in the thread's slot until Invoke takes it and adds it to its message.
    SetControlErrorInfo(e.what());  // the caller's message says why
    return kHrFail;
  } catch (...) {
    // There is no text to keep for an exception of unknown type, so the caller's message has the
    // status alone.
    return kHrFail;
  }
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Valid only for characters IsHexDigit accepts. Setting bit 0x20 turns a capital letter into its
// small one, so 'F' and 'f' both give 15.
int HexValue(char c) {
  if (c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

// A control parameter's value as a Boolean: "True"/"False" in any case or
// a number; anything else (a missing parameter too) is def.
bool ReadBoolean(const Variant& v, bool def) {
  // Missing and blank values are sorted out before the conversion, so that a parameter left empty
  // means its default rather than False.
  if (v.IsNullOrEmpty()) return def;
  if (v.IsString() && Trim(v.AsString()).empty()) return def;
  try {
    // A text that cannot be read as a Boolean throws here, and the handler turns that into the
    // default.
    return v.AsBoolean();
  } catch (const std::exception&) {
    return def;
  }
}

// The starts the control needs before its first engine: once per process
// the Qt drawing and windows, the object kinds and the engine; in each
// engine context its own services and project functions. Harmless when the
// host program did them already.
void StartViewerServices() {
  static bool started = false;
  if (!started) {
    started = true;
    InstallQtGraphics();
    InstallQtEngineWindows();
    InstallQtCommonForms();
    InstallObjectKinds();
  }
  StartEngine();
  StartViewerEngineUnit();
}

}  // namespace

// Reads either a number or six hex digits as red, green, blue, and falls back to clBtnFace for
// what it cannot read, so a bad parameter never fails the load.
TColor ParseMainColor(const AnsiString& text) {
  if (text.empty()) return clBtnFace;
  // A leading '$' or fewer than six characters means a number. A plain number of six digits is
  // therefore not read as decimal: "123456" gives red 0x12, green 0x34 and blue 0x56.
  if (text[0] == '$' || text.size() < 6) {
    int value = 0;
    if (!TryStrToInt(text, value)) return clBtnFace;
    return static_cast<TColor>(value);
  }
  // The first six characters must be hex digits; further characters are ignored.
  for (size_t i = 0; i < 6; ++i)
    if (!IsHexDigit(text[i])) return clBtnFace;
  const uint32_t r = HexValue(text[0]) * 16 + HexValue(text[1]);
  const uint32_t g = HexValue(text[2]) * 16 + HexValue(text[3]);
  const uint32_t b = HexValue(text[4]) * 16 + HexValue(text[5]);
  // TColor keeps red in the lowest byte, the reverse of the text's order: "FF8000" has r 0xFF, g
  // 0x80 and b 0, and becomes 0x0080FF.
  return static_cast<TColor>(r | (g << 8) | (b << 16));
}

// Only the window is made here. The engine comes later, with InitApplication or
// ShowVessaReportForm, so the methods must cope with a null Engine until then.
TVessaReportMain::TVessaReportMain(QWidget* parent) : QFrame(parent) {
  StartViewerServices();
  BuildComponents();
  LocalizeCaptions();
  ApplyBorderStyle(afbSingle);
  ApplyColor();
  // The filter sits on the application because keys go to the child that has the focus, not to
  // this frame. It sees the events of the whole program, which is why eventFilter checks whom they
  // are for.
  qApp->installEventFilter(this);
}

TVessaReportMain::~TVessaReportMain() {
  // Taken off first, so that no event is filtered through a control that is being torn down.
  qApp->removeEventFilter(this);
  // The settings are written by the engine itself, so this must come before CloseEngine.
  if (Engine) SaveEngineSettings();
  // An exception that left a destructor would end the program, so whatever closing raises stops
  // here.
  try {
    CloseEngine();
  } catch (...) {
  }
  // The sink is told last, when the engine is gone, and must therefore outlive the control or be
  // taken off with SetEventSink(nullptr).
  if (EventSink) EventSink->OnDestroy();
}

// ---- properties -------------------------------------------------------------

namespace {
using T = TDispType;

// Stores the value and answers success in one expression, which keeps the property rows below to
// one line each.
HRESULT Answer(TDispValue& out, TDispValue v) {
  out = std::move(v);
  return kHrOk;
}
bool On(const TDispValue& v) { return v.Int != 0; }

// The get and put of a property that is a field of the form's own, by the
// field's type: a Boolean, a number or a text.
TDispValue ValueOf(bool b) { return TDispValue::OfBool(b); }
TDispValue ValueOf(int32_t n) { return TDispValue::OfInt(n); }
TDispValue ValueOf(const AnsiString& text) { return TDispValue::OfText(text); }
void Take(const TDispValue& v, bool& b) { b = On(v); }
void Take(const TDispValue& v, int32_t& n) { n = v.Int; }
void Take(const TDispValue& v, AnsiString& text) { text = v.Text; }
// Field is a pointer to a member, and the overloads of ValueOf and Take are chosen by its type. A
// put through this pair just stores the value; a property that must also change the window needs a
// row with its own function.
template <auto Field>
HRESULT GetField(TVessaReportMain& f, TDispValue& v) {
  return Answer(v, ValueOf(f.*Field));
}
template <auto Field>
HRESULT PutField(TVessaReportMain& f, const TDispValue& v) {
  Take(v, f.*Field);
  return kHrOk;
}

// The font as "name,height,style": height in the negative pixel form of a
// character height, style bits 1 bold, 2 italic, 4 underline, 8 strike-out.
AnsiString FontText(const QFont& f) {
  // QFont gives a pixel size of -1 when it was set in points, and then the size is converted at 96
  // dots per inch: 9 points become 12 pixels, written as -12. A bold Arial of that size reads
  // "Arial,-12,1".
  const int px = f.pixelSize() > 0 ? f.pixelSize() : qRound(f.pointSizeF() * 96 / 72);
  const int style = (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0);
  return FromQString(f.family()) + "," + IntToStr(-px) + "," + IntToStr(style);
}
QFont FontOfText(QFont f, const AnsiString& value) {
  // Parts that are missing keep what the given font has: "Arial" changes the family alone, and
  // ",-16" keeps the family and sets 16 pixels.
  const QStringList parts = ToQString(value).split(',');
  if (!parts.value(0).trimmed().isEmpty()) f.setFamily(parts.value(0).trimmed());
  if (parts.size() > 1) {
    // StrToInt throws on a text that is no number, which is why the row of the Font property runs
    // this inside Guarded.
    const int h = StrToInt(FromQString(parts[1].trimmed()));
    // Both signs mean pixels here, so -16 and 16 give the same size. A height of 0 leaves the size
    // alone, as Qt needs a pixel size above zero.
    if (h != 0) f.setPixelSize(h < 0 ? -h : h);
  }
  if (parts.size() > 2) {
    const int style = StrToInt(FromQString(parts[2].trimmed()));
    // All four attributes are set from the bits, so a given style replaces the old one: 5 is bold
    // and underlined, and 0 clears everything.
    f.setBold(style & 1);
    f.setItalic(style & 2);
    f.setUnderline(style & 4);
    f.setStrikeOut(style & 8);
  }
  return f;
}
}  // namespace

// The dispatch table builds its property members from these same rows, so a property added there
// gets its name, id and kind in both places at once.
const std::vector<TFormXProperty>& FormXProperties() { return TVessaReportMain::PropertyRows(); }

const std::vector<TFormXProperty>& TVessaReportMain::PropertyRows() {
  using namespace formx;
  using F = TVessaReportMain;
  using V = const TDispValue&;
  // Each row gives name, id, kind, whether a put by reference is taken, the get and the put. A
  // null put marks a property that can only be read. The functions capture nothing and get the
  // form as an argument, so one table serves all controls.
  static const std::vector<TFormXProperty> rows = {
      {"Visible", kDispVisible, T::Bool, false,
       [](F& f, TDispValue& v) { return Answer(v, TDispValue::OfBool(!f.isHidden())); },
       [](F& f, V v) { f.setVisible(On(v)); return kHrOk; }},
      {"AutoScroll", kDispAutoScroll, T::Bool, false, GetField<&F::autoScroll_>, PutField<&F::autoScroll_>},
      {"AutoSize", kDispAutoSize, T::Bool, false, GetField<&F::autoSize_>, PutField<&F::autoSize_>},
      {"AxBorderStyle", kDispAxBorderStyle, T::BorderStyle, false,
       [](F& f, TDispValue& v) { return Answer(v, TDispValue::OfInt(f.borderStyle_)); },
       [](F& f, V v) { return f.ApplyBorderStyle(static_cast<TxActiveFormBorderStyle>(v.Int)); }},
      {"Caption", kDispCaption, T::Text, false,
       [](F& f, TDispValue& v) { return Answer(v, TDispValue::OfText(FromQString(f.windowTitle()))); },
       [](F& f, V v) { f.setWindowTitle(ToQString(v.Text)); return kHrOk; }},
      {"Color", kDispColor, T::Color, false,
       [](F& f, TDispValue& v) { return Answer(v, TDispValue::OfInt(static_cast<int32_t>(f.color_))); },
       [](F& f, V v) {
         // Colors cross as signed numbers. Going through uint32_t keeps the bits of one whose top
         // bit is set: -16777201 stays 0xFF00000F.
         f.color_ = static_cast<TColor>(static_cast<uint32_t>(v.Int));
         f.ApplyColor();
         return kHrOk;
       }},
      {"Font", kDispFont, T::Text, true,
       [](F& f, TDispValue& v) { return Answer(v, TDispValue::OfText(FontText(f.font()))); },
       [](F& f, V v) { return Guarded([&] { f.setFont(FontOfText(f.font(), v.Text)); }); }},
      {"KeyPreview", kDispKeyPreview, T::Bool, false, GetField<&F::keyPreview_>, PutField<&F::keyPreview_>},
      {"PixelsPerInch", kDispPixelsPerInch, T::Int, false, GetField<&F::pixelsPerInch_>, PutField<&F::pixelsPerInch_>},
      {"PrintScale", kDispPrintScale, T::PrintScale, false,
       [](F& f, TDispValue& v) { return Answer(v, TDispValue::OfInt(f.printScale_)); },
       [](F& f, V v) {
         // Invoke has checked this range already, but PutProperty can also be called directly, and
         // the cast below must not see a number outside the enumeration.
         if (v.Int < poNone || v.Int > poPrintToFit) return kHrFail;
         f.printScale_ = static_cast<TxPrintScale>(v.Int);
         return kHrOk;
       }},
      {"Scaled", kDispScaled, T::Bool, false, GetField<&F::scaled_>, PutField<&F::scaled_>},
      {"Active", kDispActive, T::Bool, false,
       [](F& f, TDispValue& v) { return Answer(v, TDispValue::OfBool(f.isActiveWindow())); }, nullptr},
      {"DropTarget", kDispDropTarget, T::Bool, false, GetField<&F::dropTarget_>, PutField<&F::dropTarget_>},
      {"HelpFile", kDispHelpFile, T::Text, false, GetField<&F::helpFile_>, PutField<&F::helpFile_>},
      {"ScreenSnap", kDispScreenSnap, T::Bool, false, GetField<&F::screenSnap_>, PutField<&F::screenSnap_>},
      {"SnapBuffer", kDispSnapBuffer, T::Int, false, GetField<&F::snapBuffer_>, PutField<&F::snapBuffer_>},
      {"DoubleBuffered", kDispDoubleBuffered, T::Bool, false, GetField<&F::doubleBuffered_>,
       PutField<&F::doubleBuffered_>},
      {"AlignDisabled", kDispAlignDisabled, T::Bool, false,
       [](F&, TDispValue& v) { return Answer(v, TDispValue::OfBool(false)); }, nullptr},
      {"VisibleDockClientCount", kDispVisibleDockClientCount, T::Int, false,
       [](F&, TDispValue& v) { return Answer(v, TDispValue::OfInt(0)); },  // the control docks nothing
       nullptr},
      {"Enabled", kDispEnabled, T::Bool, false,
       [](F& f, TDispValue& v) { return Answer(v, TDispValue::OfBool(f.isEnabled())); },
       [](F& f, V v) { f.setEnabled(On(v)); return kHrOk; }},
  };
  return rows;
}

namespace {
// Gives nullptr for the id of a method as well as for an unknown one, since the rows hold
// properties only.
const TFormXProperty* FindRow(int32_t dispid) {
  for (const TFormXProperty& p : FormXProperties())
    if (p.DispId == dispid) return &p;
  return nullptr;
}
}  // namespace

HRESULT TVessaReportMain::GetProperty(int32_t dispid, TDispValue& value) {
  const TFormXProperty* p = FindRow(dispid);
  return p ? p->Get(*this, value) : kHrUnknownName;
}

HRESULT TVessaReportMain::PutProperty(int32_t dispid, const TDispValue& value) {
  const TFormXProperty* p = FindRow(dispid);
  if (!p) return kHrUnknownName;
  // A property without a put answers kHrMemberNotFound, the same status Invoke gives for a
  // read-only member.
  return p->Put ? p->Put(*this, value) : kHrMemberNotFound;
}

HRESULT TVessaReportMain::ApplyBorderStyle(TxActiveFormBorderStyle value) {
  switch (value) {
    case afbNone: setFrameStyle(QFrame::NoFrame); break;
    case afbSingle: setFrameStyle(QFrame::Box | QFrame::Plain); break;
    case afbSunken: setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
    case afbRaised: setFrameStyle(QFrame::Panel | QFrame::Raised); break;
    // Leaves before borderStyle_ is stored, so that the property keeps naming the style the frame
    // really shows.
    default: return kHrFail;
  }
  borderStyle_ = value;
  return kHrOk;
}

// ---- methods ------------------------------------------------------------------

HRESULT TVessaReportMain::ReportInit(const AnsiString& Value) {
  return Guarded([&] {
    // Unlike most methods, which quietly do nothing without an engine, this one fails, so
    // InitApplication has to come first.
    if (!Engine) throw Exception("the report engine is not open");
    // A package (or its data) that does not load fails the call: its
    // reason is shown and on the error stream already.
    Engine->LastFailure.clear();
    LoadPackageText(Value);
    // LastFailure was emptied before the load, so a text found here belongs to this package and
    // not to an earlier one.
    if (!Engine->LastFailure.empty()) throw Exception(Engine->LastFailure);
  });
}

HRESULT TVessaReportMain::RePreviewReport(int32_t ReportIndex) {
  return Guarded([&] {
    if (!Engine) return;
    const int selected = ViewTabControl->currentIndex();
    // -1 means all reports. Each is marked as not prepared before the selected one is selected
    // again, and the others wait for their own selection. Any other index outside the list does
    // nothing and still answers kHrOk.
    if (ReportIndex == -1) {
      for (int i = 0; i < Engine->ReportCount(); ++i)
        if (TOstraReportImplBase* host = Engine->ReportList.Find(i)) host->Prepared = false;
      if (TOstraReportBase* current = Engine->CurrentReport()) current->Prepared = false;
      Engine->SelectReport(selected);
    } else if (ReportIndex >= 0 && ReportIndex < Engine->ReportCount()) {
      if (TOstraReportImplBase* host = Engine->ReportList.Find(ReportIndex)) host->Prepared = false;
      // A report that is not on show is only marked; selecting it here would switch the page the
      // user is looking at.
      if (ReportIndex == selected) Engine->SelectReport(selected);
    }
  });
}

HRESULT TVessaReportMain::GetParamValue(const AnsiString& ParamName, AnsiString& Value) {
  // Cleared outside the guard, so the caller gets an empty text both on failure and when there is
  // no current report.
  Value.clear();
  return Guarded([&] {
    if (Engine && Engine->CurrentReport()) Value = Engine->GetParamValue(ParamName).AsString();
  });
}

HRESULT TVessaReportMain::InitApplication(TViewerPageWindow* Win, TViewerPageDocument* Doc) {
  return Guarded([&] {
    // The page objects are only remembered here. LoadPackageText hands them to the engine at each
    // load, so they must stay alive as long as the control may load.
    Document = Doc;
    Window = Win;
    if (Window) Window->SetStatusText(Utf8ToCp936(kViewerStatusText));
    CreateEngine();
  });
}

HRESULT TVessaReportMain::SetParamValue(const AnsiString& ParamName, const AnsiString& ParamValue) {
  return Guarded([&] {
    // A parameter the report does not have is passed over and the call still succeeds; this method
    // does not create parameters.
    if (Engine && Engine->CurrentReport() && Engine->FindParamNode(ParamName))
      Engine->SetParamValue(ParamName, ParamValue);
  });
}

HRESULT TVessaReportMain::PrintOstraReport(const AnsiString& ReportName) {
  return Guarded([&] {
    if (!SelectNamedReport(ReportName)) return;  // an unknown name prints nothing
    // An ordinary printing error is kept from Guarded, so the call answers kHrOk whether or not
    // pages came out.
    try {
      PrintCurrentReport();
    } catch (const std::exception&) {
    }
  });
}

HRESULT TVessaReportMain::CloseApplicaion() {
  return Guarded([&] {
    // CreateEngine shows this panel again when the next engine is opened.
    Panel2->setVisible(false);
    CloseEngine();
  });
}

HRESULT TVessaReportMain::VessaReportViewerType(int32_t ViewerType) {
  // 0 reads reports from a server address, any other value from a local project.
  constexpr int32_t kUrlViewer = 0;
  // The mode lives in the shared manager, not in this control, and decides where the calls after
  // it put their values. Set it before InitVessaReportViewerEngine, InsertReport and
  // PutReportParam.
  LocalReportManager().UrlMode = ViewerType == kUrlViewer;
  return kHrOk;
}

HRESULT TVessaReportMain::InitVessaReportViewerEngine(const AnsiString& ServerUrl) {
  return Guarded([&] {
    TLocalReportManager& m = LocalReportManager();
    // In server mode the whole text is the page's address, and the query starts again from
    // nothing, so report names and parameters must be added after this call.
    if (m.UrlMode) {
      m.PageUrl = ServerUrl;
      m.QueryText.clear();
      return;
    }
    // host;port;context path;page type: the parts given replace the values.
    AnsiString* fields[] = {&m.HosAddress, &m.Port, &m.ContextPath, &m.PageType};
    // "host1;8080" sets the host and the port and leaves the other two as they were. An empty part
    // is still a given part: "host1;;app" empties the port.
    size_t start = 0;
    for (AnsiString* field : fields) {
      if (start > ServerUrl.size()) break;
      const size_t end = ServerUrl.find(';', start);
      *field = ServerUrl.substr(start, end == AnsiString::npos ? AnsiString::npos : end - start);
      if (end == AnsiString::npos) break;
      // After a closing ';' start equals the length of the text, which substr accepts; the next
      // field then becomes empty.
      start = end + 1;
    }
  });
}

HRESULT TVessaReportMain::InsertReport(const AnsiString& ReportName) {
  return Guarded([&] {
    TLocalReportManager& m = LocalReportManager();
    if (m.UrlMode) {
      // The separator goes in front of every entry but the first, so the query never starts with
      // "&". PutReportParam adds to the same text, and the entries keep the order of the calls.
      if (!m.QueryText.empty()) m.QueryText += "&";
      m.QueryText.append(kUrlReportNameKey).append("=").append(ReportName);
    } else {
      m.AddReport(ReportName);
    }
  });
}

HRESULT TVessaReportMain::PutReportParam(const AnsiString& ParamName, const AnsiString& ParamValue) {
  return Guarded([&] {
    TLocalReportManager& m = LocalReportManager();
    if (m.UrlMode) {
      if (!m.QueryText.empty()) m.QueryText += "&";
      m.QueryText += ParamName + "=" + ParamValue;
    } else if (ParamName == kLocalParamProjectPath) {
      // The path is stored with its closing delimiter, so a file name can be put straight behind
      // it.
      m.ProjectPath = IncludeTrailingPathDelimiter(ParamValue);
    } else if (ParamName == kLocalParamDataSourcePath) {
      m.DataSourcePath = IncludeTrailingPathDelimiter(ParamValue);
    } else if (ParamName == kLocalParamProjectName) {
      m.ProjectName = ParamValue;
    } else {
      // Every name other than the three settings above is taken as a parameter for the reports.
      m.AddLocalParam(ParamName, ParamValue);
    }
  });
}

HRESULT TVessaReportMain::Local_LoadReportProject() {
  return Guarded([&] {
    TLocalReportManager& m = LocalReportManager();
    if (!m.UrlMode) m.LoadProject();
  });
}

HRESULT TVessaReportMain::ShowVessaReportForm() {
  return Guarded([&] {
    // CreateEngine keeps an engine that is already open, so the old one must be closed first for
    // this call to start afresh.
    CloseEngine();
    TLocalReportManager& m = LocalReportManager();
    // This way of opening has no web page behind it. LoadPackageText copies these two into the
    // engine, so leftovers of an earlier InitApplication have to go.
    Document = nullptr;
    Window = nullptr;
    CreateEngine();
    if (m.UrlMode) {
      LoadPackageText(Engine->LoadFromServerUrl());
    } else {
      // Set before the package is loaded, so that it is in place for the paths the load asks for.
      // Capturing this is sound because the control owns the engine.
      Engine->OnResolvePath = [this](const AnsiString& name, AnsiString& path, bool& doDelete) {
        ResolveLocalPath(name, path, doDelete);
      };
      LoadLocalPackage(m.BuildPackageXml());
    }
  });
}

HRESULT TVessaReportMain::InitReportEngineParams() {
  TLocalReportManager& m = LocalReportManager();
  // Only the input of the current mode is emptied; what was collected for the other mode stays.
  if (m.UrlMode)
    m.QueryText.clear();
  else
    m.Clear();
  return kHrOk;
}

HRESULT TVessaReportMain::SubmitReportData() {
  return Guarded([&] {
    if (!Engine) return;
    for (int i = 0; i < Engine->ReportCount() && Engine; ++i) {
      // Each report is made current before its turn, because SubmitAvailable and SubmitData take
      // no index. The last report stays selected afterwards.
      SetCurrentReport(i);
      if (SubmitAvailable) Engine->SubmitData();
    }
  });
}

HRESULT TVessaReportMain::CloseErrorFormNum(int32_t MinNum) {
  return Guarded([&] {
    // The number is passed straight to the open engine and not remembered, so it is lost if no
    // engine is open yet.
    if (Engine) Engine->SetErrorAutoCloseSeconds(MinNum);
  });
}

HRESULT TVessaReportMain::ExportToFile(const AnsiString& ReportName, const AnsiString& FileName, bool ShowDialog,
                                       const AnsiString& Option) {
  return Guarded([&] {
    // An empty name means the current report. An unknown one exports nothing, yet the call answers
    // kHrOk.
    if (!SelectNamedReport(ReportName)) return;
    if (TOstraViewerReportImpl* host = CurrentHost()) host->ExportToFile(FileName, ShowDialog, Option);
  });
}

HRESULT TVessaReportMain::GetPageCount(const AnsiString& ReportName, int32_t& Count) {
  // Stays 0 for an unknown name or when there is no report, so 0 with a good status does not prove
  // that the report exists.
  Count = 0;
  return Guarded([&] {
    if (!SelectNamedReport(ReportName)) return;
    if (TOstraViewerReportImpl* host = CurrentHost()) Count = host->PageCount();
  });
}

// Accepted without effect: the name is not used.
HRESULT TVessaReportMain::setPrinter(const AnsiString&) { return kHrOk; }

HRESULT TVessaReportMain::GetVessaVersion(int32_t& Version) {
  Version = kVessaViewerVersion;
  return kHrOk;
}

// The form was created before anyone listened: a client that connects is
// told of it once, as its first event.
void TVessaReportMain::SetEventSink(IVessaReportFormXEvents* sink) {
  // Setting the same sink again does not repeat OnCreate, and a null sink disconnects without an
  // event.
  const bool connects = sink && sink != EventSink;
  EventSink = sink;
  if (connects) EventSink->OnCreate();
}

// ---- the report chooser's target ---------------------------------------------

void TVessaReportMain::SetCurrentReport(int index) {
  if (!Engine) return;
  if (index >= 0 && index < ViewTabControl->count()) {
    // Without the block, moving the tab would emit currentChanged as well; the selection is made
    // once, by the call at the end.
    QSignalBlocker block(ViewTabControl);
    ViewTabControl->setCurrentIndex(index);
  }
  Engine->SelectReport(index);
}

namespace {

TControlPrintCheck& PrintCheck() {
  // One check shared by all controls of the process. An empty one, as at the start, lets every
  // report print.
  static TControlPrintCheck check;
  return check;
}

}  // namespace

TControlPrintCheck SetControlPrintCheck(TControlPrintCheck check) {
  // Gives back the check that was in force, so a caller can put it back later.
  return std::exchange(PrintCheck(), std::move(check));
}

bool TVessaReportMain::PrintAllowed(const TOstraViewerReportImpl& host) {
  const TControlPrintCheck& check = PrintCheck();
  return !check || check(host.TabCaption);
}

void TVessaReportMain::PrintCurrentReport() {
  TOstraViewerReportImpl* host = CurrentHost();
  if (!host) return;
  // Asked before the print dialog is set up, so a refused report prints nothing and shows no
  // dialog.
  if (!PrintAllowed(*host)) return;
  host->SetShowPrintDialog(ShowPrintDialog);
  if (TvrPreview* preview = CurrentPreview()) preview->Print();
}

// ---- the engine's life ---------------------------------------------------------

void TVessaReportMain::CreateEngine() {
  // ProgressForm stands for "an engine is open": it is made here and dropped at the end of
  // CloseEngine. A second call while it exists keeps the engine with its reports.
  if (!ProgressForm) {
    Panel2->setVisible(true);
    ProgressForm = CreateTfProgressForm();
    Engine = std::make_unique<TViewerReports>();
    TViewerReports* engine = Engine.get();
    engine->ProgressForm = ProgressForm.get();
    engine->LocalManager = &LocalReportManager();
    engine->OnLinkLoaded = [this] { LinkLoaded(); };
    engine->OnReportSelected = [this] { ReportSelected(); };
    engine->OnReportError = [this](const AnsiString& caption, const AnsiString& message,
                                   const AnsiString& detailTitle, bool flag) {
      ReportErrorRaised(caption, message, detailTitle, flag);
    };
    // The hook belongs to the engine context and not to this control, and it holds a plain pointer
    // to the viewer engine. FreeEngine has to clear it before that object goes. The vr:: is needed
    // because the member Engine hides the function.
    vr::Engine().ReportErrorHook = [engine](const AnsiString& caption, const AnsiString& message,
                                            const AnsiString& reportName, int level) {
      engine->ShowReportError(caption, message, reportName, level != 0);
    };
    engine->Preview = mainPreview;
    engine->ServerCommand.ProgressForm = ProgressForm.get();
  }
  if (Engine) PrintSettingsFile = Engine->TempFolder + kPrintSettingsFileName;
}

void TVessaReportMain::CloseEngine() {
  if (TvrPreview* preview = CurrentPreview()) preview->SetCanWriteReport(false);
  // With nothing open there is nothing to free, so closing twice is harmless; the destructor and
  // ShowVessaReportForm rely on that.
  if (!ProgressForm) return;
  ProgressForm->Label1 = LoadLocaleStr(kTextReleasingReports);
  ProgressForm->Button1 = LoadLocaleStr(kTextHide);
  // The engine is freed from inside the progress form's run, so the work must be set before
  // Execute.
  ProgressForm->SetWorkProc([this](TfProgressForm& sender) { FreeEngine(sender); });
  ProgressForm->Execute();
  // Dropped only after Execute has returned, as FreeEngine still uses the form. The null it leaves
  // lets CreateEngine build a new engine.
  ProgressForm.reset();
}

void TVessaReportMain::FreeEngine(TfProgressForm& sender) {
  if (Engine) {
    sender.ProcessMessages();
    {
      // Removing the current tab makes the tab bar choose another and signal it, which must not
      // select reports that are about to go.
      QSignalBlocker block(ViewTabControl);
      while (ViewTabControl->count() > 0) ViewTabControl->removeTab(0);
    }
    // The callbacks are cut before messages are processed again and before the reports are
    // released, so the dying engine can no longer call into the window.
    Engine->OnLinkLoaded = nullptr;
    Engine->OnReportSelected = nullptr;
    Engine->OnReportError = nullptr;
    sender.ProcessMessages();
    Engine->ProgressForm = nullptr;
    Engine->ServerCommand.ProgressForm = nullptr;
    DetachPreview();
    // Must come before the reset: the hook would otherwise keep a pointer to the deleted engine.
    vr::Engine().ReportErrorHook = nullptr;
    Engine.reset();
  }
  // Set whether or not there was an engine, so the form gets its result in both cases.
  sender.SetModalResult(1);
}

// Needs an open engine. The order matters: old reports go first, then the new ones are loaded and
// shown, which also reads the control parameters, and printing comes last because AutoPrint
// depends on them.
void TVessaReportMain::LoadPackageText(const AnsiString& text) {
  Engine->Document = Document;
  Engine->Window = Window;
  ClearReports();
  Engine->LoadPackage(text);
  ShowLoadedReports();
  LoadPrintMenu();
  // The first printer entry is applied before AutoPrint, so that an automatic print already uses
  // it.
  if (Engine->PrinterCount > 0 && MenuAutoLoad->isChecked()) ApplyPrinterParamItem(0);
  AutoPrint();
}

bool TVessaReportMain::SelectNamedReport(const AnsiString& name) {
  if (!Engine) return false;
  // An empty name keeps the selection and answers true even when no report is loaded, so callers
  // still check for a current host.
  if (name.empty()) return true;
  const int index = Engine->ReportList.IndexOfName(name);
  if (index < 0) return false;
  SetCurrentReport(index);
  return true;
}

void TVessaReportMain::LoadLocalPackage(const AnsiString& text) {
  ClearReports();
  // Local packages are run as commands, and the print menu and printer entries of LoadPackageText
  // are not touched on this path.
  Engine->LoadCommands(text);
  ShowLoadedReports();
  AutoPrint();
}

void TVessaReportMain::ClearReports() {
  // The preview lets go of its pages first, since ClearAll releases the reports they belong to.
  DetachPreview();
  Engine->ClearAll();
  QSignalBlocker block(ViewTabControl);
  while (ViewTabControl->count() > 0) ViewTabControl->removeTab(0);
}

void TVessaReportMain::ShowLoadedReports() {
  // The parameters are applied before the tabs are filled and the first report is selected, so the
  // window already has its settings when a report appears.
  ApplyControlParams();
  RefreshTabs();
  if (ViewTabControl->count() > 0) SetCurrentReport(0);
}

// The panel hands the pages it shows back to their report and forgets it,
// before the reports go.
void TVessaReportMain::DetachPreview() {
  mainPreview->Disconnect();
  mainPreview->Connect(nullptr);
  mainPreview->ClearPages();
}

bool TVessaReportMain::ReadBoolParam(const char* name, bool def) const {
  // Uses Engine unchecked, so the caller has to make sure that one is open.
  return ReadBoolean(Engine->GetParamValue(name), def);
}

void TVessaReportMain::ApplyControlParams() {
  if (!Engine) return;
  int nowPrint = -1;
  // NowPrint is -1 for no automatic print, 0 for all reports, and n for the n-th report counted
  // from 1. The reset covers a text that is no number, whatever the conversion left in the
  // variable.
  if (!TryStrToInt(Trim(Engine->GetParamValue(kParamNowPrint).AsString()), nowPrint)) nowPrint = -1;
  NowPrint = nowPrint;
  // The defaults matter for packages that set nothing: every part is shown and allowed, and only
  // the print-only view is off.
  OnlyPrint = ReadBoolParam(kParamOnlyPrint, false);
  ShowTool = ReadBoolParam(kParamShowTool, true);
  ShowPrintButton = ReadBoolParam(kParamPrint, true);
  ShowSaveButton = ReadBoolParam(kParamSave, true);
  ShowSelectPrintReportForm = ReadBoolParam(kParamShowSelectPrint, true);
  ShowPrintDialog = ReadBoolParam(kParamShowPrintDialog, true);
  WhereAllowed = ReadBoolParam(kParamWhere, true);
  SubmitAllowed = ReadBoolParam(kParamSubmitInfo, true);
  ShowCloseButton = ReadBoolParam(kParamClose, true);
  ShowBorder = ReadBoolParam(kParamShowBorder, true);
  MainColor = ParseMainColor(Engine->GetParamValue(kParamMainColor).AsString());

  // The two panels take turns: the print-only view shows Panel3 in place of Panel2.
  Panel3->setVisible(OnlyPrint);
  Panel2->setVisible(!OnlyPrint);
  ToolBar1->setVisible(ShowTool);
  Panel5->setText(ShowTool ? QString() : ToQString(LoadLocaleStr(kTextViewerPanel)));
  SetToolButtonVisible(ToolButton8, ShowPrintButton);
  BitBtn1->setEnabled(ShowPrintButton);
  SetToolButtonVisible(ToolButton12, ShowSaveButton);
  ExitB->setVisible(ShowCloseButton);
  // Comes after the visibility changes above, so that the bars are laid out for the parts now
  // shown.
  LayoutBars();
  // Border and color are written at each load, so they replace what the caller put into
  // AxBorderStyle and Color before. A missing color parameter gives clBtnFace.
  ApplyBorderStyle(ShowBorder ? afbSingle : afbNone);
  color_ = MainColor;
  ApplyColor();
}

void TVessaReportMain::AutoPrint() {
  if (!Engine || NowPrint < 0) return;
  if (NowPrint == 0) {
    for (int i = 0; i < Engine->ReportCount(); ++i) PrintReport(i);
  } else if (NowPrint - 1 < Engine->ReportCount()) {
    PrintReport(NowPrint - 1);
  }
}

void TVessaReportMain::PrintReport(int index) {
  // Printing works on the current report, so it is selected first, and it remains selected
  // afterwards.
  SetCurrentReport(index);
  PrintCurrentReport();
}

void TVessaReportMain::SaveEngineSettings() {
  // The destructor calls this outside its own try block, so no exception may leave it.
  try {
    if (Engine) Engine->SavePrintSettings(PrintSettingsFile);
  } catch (...) {
  }
}

void TVessaReportMain::ApplyColor() {
  QPalette p = palette();
  p.setColor(QPalette::Window, ToQColor(color_));
  setPalette(p);
  // Qt does not paint the background of a child widget by itself; without this the color would be
  // set but not seen.
  setAutoFillBackground(true);
}

// ---- events raised through the sink --------------------------------------------

bool TVessaReportMain::event(QEvent* e) {
  if (EventSink) {
    if (e->type() == QEvent::WindowActivate) EventSink->OnActivate();
    else if (e->type() == QEvent::WindowDeactivate) EventSink->OnDeactivate();
  }
  return QFrame::event(e);
}

bool TVessaReportMain::RaiseKeyPress(QKeyEvent* e) {
  // Keys without text, such as the arrows, raise no event and go on as usual.
  if (!EventSink || e->text().isEmpty()) return true;
  int16_t key = static_cast<int16_t>(e->text().at(0).unicode());
  EventSink->OnKeyPress(key);
  // The handler can swallow the key by setting it to 0. False tells the caller to stop the event
  // there.
  return key != 0;
}

// With key preview on, the control sees the keys of its children first.
bool TVessaReportMain::eventFilter(QObject* watched, QEvent* e) {
  // Key events also reach objects that are not widgets, so the type is checked before the cast.
  if (keyPreview_ && e->type() == QEvent::KeyPress && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(e);
    // A key no child takes travels up to the parents as the same event: it
    // is raised once.
    const bool again = key == lastKey_ && key->timestamp() == lastKeyTime_;
    if (!again && (w == this || isAncestorOf(w))) {
      // The pointer is kept for comparison only and is never followed, as the event is gone by
      // then. The time stamp goes with it because a later event can be created at the same
      // address.
      lastKey_ = key;
      lastKeyTime_ = key->timestamp();
      // Returning true ends the event here, so the child never sees a key the handler has
      // swallowed.
      if (!RaiseKeyPress(key)) return true;
    }
  }
  return QFrame::eventFilter(watched, e);
}

void TVessaReportMain::keyPressEvent(QKeyEvent* e) {
  // With key preview on, eventFilter has raised this key already, so raising it here would tell
  // the sink twice.
  if (!keyPreview_ && !RaiseKeyPress(e)) return;
  QFrame::keyPressEvent(e);
}

void TVessaReportMain::mouseReleaseEvent(QMouseEvent* e) {
  // The click is raised when the button is released. Qt sends a release after each press, so a
  // double click on the control gives OnClick, OnDblClick and OnClick again.
  if (EventSink) EventSink->OnClick();
  QFrame::mouseReleaseEvent(e);
}

void TVessaReportMain::mouseDoubleClickEvent(QMouseEvent* e) {
  if (EventSink) EventSink->OnDblClick();
  QFrame::mouseDoubleClickEvent(e);
}

void TVessaReportMain::paintEvent(QPaintEvent* e) {
  // The frame is painted first, so the sink's OnPaint comes when the border is already drawn.
  QFrame::paintEvent(e);
  if (EventSink) EventSink->OnPaint();
}

}  // namespace vr
