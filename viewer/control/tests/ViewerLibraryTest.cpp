// libVessaReportViewer.so as a host program meets it: loaded with dlopen
// under the offscreen platform, a control created by class id and as the
// child of a widget, called by name and dispatch id, its events reaching C
// callbacks, its page reached through C callbacks, JSON command lines, and
// the handle's end (released, or gone with its parent). The hosted control
// is saved as <build>/viewer/control/library-control.png for a look.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/rtl/Cp936.h"
#include "platform/zip/TReportPackageText.h"
#include "platform/zip/TZipArchive.h"
#include "server/TReportPackage.h"
#include "hosts/tests/SampleHost.h"
#include "viewer/control/abi/VessaReportViewer.h"
#include "platform/ui/tests/TestApplication.h"

namespace {

void Start() {
  vr::testing::EnsureTestApplication("vessa_viewer_control_tests");
}

// The library's entry points, as a host finds them.
struct TViewerLibrary {
  void* Handle = nullptr;
  decltype(&VessaViewer_CreateControl) CreateControl;
  decltype(&VessaViewer_GetWidget) GetWidget;
  decltype(&VessaViewer_AddRef) AddRef;
  decltype(&VessaViewer_Release) Release;
  decltype(&VessaViewer_GetErrorInfo) GetErrorInfo;
  decltype(&VessaViewer_FreeString) FreeString;
  decltype(&VessaViewer_GetIDsOfNames) GetIDsOfNames;
  decltype(&VessaViewer_Invoke) Invoke;
  decltype(&VessaViewer_ClearValue) ClearValue;
  decltype(&VessaViewer_SetEventSink) SetEventSink;
  decltype(&VessaViewer_SetPage) SetPage;
  decltype(&VessaViewer_RunCommand) RunCommand;
  decltype(&VessaViewer_SetEventLines) SetEventLines;
  decltype(&DllRegisterServer) RegisterServer;
  decltype(&DllUnregisterServer) UnregisterServer;
  decltype(&DllGetClassObject) GetClassObject;
  decltype(&DllCanUnloadNow) CanUnloadNow;

  template <class F>
  void Find(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(Handle, name));
    ASSERT_NE(f, nullptr) << name;
  }
  void Load() {
    Handle = dlopen(VESSA_VIEWER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(Handle, nullptr) << dlerror();
    Find(CreateControl, "VessaViewer_CreateControl");
    Find(GetWidget, "VessaViewer_GetWidget");
    Find(AddRef, "VessaViewer_AddRef");
    Find(Release, "VessaViewer_Release");
    Find(GetErrorInfo, "VessaViewer_GetErrorInfo");
    Find(FreeString, "VessaViewer_FreeString");
    Find(GetIDsOfNames, "VessaViewer_GetIDsOfNames");
    Find(Invoke, "VessaViewer_Invoke");
    Find(ClearValue, "VessaViewer_ClearValue");
    Find(SetEventSink, "VessaViewer_SetEventSink");
    Find(SetPage, "VessaViewer_SetPage");
    Find(RunCommand, "VessaViewer_RunCommand");
    Find(SetEventLines, "VessaViewer_SetEventLines");
    Find(RegisterServer, "DllRegisterServer");
    Find(UnregisterServer, "DllUnregisterServer");
    Find(GetClassObject, "DllGetClassObject");
    Find(CanUnloadNow, "DllCanUnloadNow");
  }
  std::string LastError() {
    char text[512];
    GetErrorInfo(text, sizeof text);
    return text;
  }
};

// Loaded once for the process (a host does not unload it either).
TViewerLibrary& Library() {
  static TViewerLibrary* lib = [] {
    Start();
    // A temporary folder of the tests' own for the control's saved print
    // settings.
    static char tmp[] = "/tmp/vessa-viewer-library-XXXXXX";
    setenv("TMP", mkdtemp(tmp), 1);
    auto* l = new TViewerLibrary;
    l->Load();
    return l;
  }();
  return *lib;
}

vrv_value Text(const char* s) { return vrv_value{VRV_VT_BSTR, 0, s}; }
vrv_value Int(int32_t i) { return vrv_value{VRV_VT_I4, i, nullptr}; }
vrv_value Bool(bool b) { return vrv_value{VRV_VT_BOOL, b ? VRV_TRUE : 0, nullptr}; }

// What the C callbacks saw.
struct TSeen {
  int Clicks = 0, Destroyed = 0, Created = 0;
  std::vector<int16_t> Keys;
  std::vector<std::string> Status, Titles, Lines;
};

// A package of two reports over a data packet of n order lines (the sample
// template of order lines, then an automatic table), with the project
// parameter Region = north.
std::string OrderLinesPackage(int rows) {
  using namespace vr;
  auto report = [](const char* name, const char* caption, int type) {
    return AnsiString("<Report Name=\"") + name + "\" DisplayName=\"" + caption + "\" Type=\"" + IntToStr(type) +
           "\"><UseSources><UseSource Name=\"Lines\"/></UseSources></Report>";
  };
  const AnsiString commands =
      CommandsRootStart("7654321", "127.0.0.1", 8081, "") + CommandsNormalStart() +
      "<DataSourceSets><DataSource SourceName=\"lines\" SourceInstanceName=\"Lines\" Type=\"2\"></DataSource>"
      "</DataSourceSets><Reports>" +
      report("OrderLines", "Order lines", 0) + report("LineTable", "Line table", 1) + "</Reports><Params>" +
      CommandsParam("Region", "", "2", "north") + "</Params><Functions></Functions>" + CommandsRootEnd();
  TZipWriter zip;
  zip.Add("OrderLines.lrf", ReadFileBytes(vr::testing::SampleTemplate("order-lines.lrf")));
  zip.Add("lines.xml", vr::testing::CountedLinesPacket(rows));
  zip.Add(kReportCommandsEntry, commands);
  return PackageTextOfArchive(zip.Bytes());
}

// Runs one JSON command line through the library and reads its answer.
QJsonObject Command(TViewerLibrary& lib, vrv_handle c, const QJsonObject& command) {
  const QByteArray line = QJsonDocument(command).toJson(QJsonDocument::Compact);
  char* answer = nullptr;
  EXPECT_EQ(lib.RunCommand(c, line.constData(), &answer), VRV_OK);
  if (!answer) return {};
  const QJsonObject o = QJsonDocument::fromJson(answer).object();
  lib.FreeString(answer);
  return o;
}

TEST(ViewerLibrary, ControlByClassIdAnswersByNameAndDispatchId) {
  TViewerLibrary& lib = Library();
  ASSERT_NE(lib.Handle, nullptr);
  EXPECT_EQ(lib.RegisterServer(), VRV_OK);
  EXPECT_EQ(lib.UnregisterServer(), VRV_OK);
  vrv_handle c = 0;
  EXPECT_EQ(lib.GetClassObject("{00000000-0000-0000-0000-000000000000}", &c), VRV_E_CLASSNOTAVAILABLE);
  ASSERT_EQ(lib.GetClassObject("0e0f9e58-9524-4509-b71c-a06de56a6d0b", &c), VRV_OK) << lib.LastError();
  EXPECT_EQ(lib.CanUnloadNow(), VRV_FALSE);

  int32_t id = 0;
  ASSERT_EQ(lib.GetIDsOfNames(c, "getVessaVersion", &id), VRV_OK);
  EXPECT_EQ(id, 236);
  EXPECT_EQ(lib.GetIDsOfNames(c, "NoSuchMember", &id), VRV_E_UNKNOWNNAME);
  vrv_value r{};
  int32_t hr = 1;
  ASSERT_EQ(lib.Invoke(c, 236, VRV_DISPATCH_METHOD, nullptr, 0, &r, &hr), VRV_OK) << lib.LastError();
  EXPECT_EQ(r.vt, VRV_VT_I4);
  EXPECT_EQ(r.i, 2191);
  EXPECT_EQ(hr, 0);

  // Without an engine there is nothing to load the package into.
  const vrv_value package[] = {Text("<x/>")};
  EXPECT_EQ(lib.Invoke(c, 217, VRV_DISPATCH_METHOD, package, 1, &r, &hr), VRV_E_FAIL);
  EXPECT_LT(hr, 0);
  EXPECT_NE(lib.LastError().find("ReportInit"), std::string::npos) << lib.LastError();

  // A property's round trip (the caption, by its standard id), UTF-8 at the edge.
  const vrv_value caption[] = {Text("销售报表")};
  ASSERT_EQ(lib.Invoke(c, -518, VRV_DISPATCH_PROPERTYPUT, caption, 1, nullptr, nullptr), VRV_OK);
  ASSERT_EQ(lib.Invoke(c, -518, VRV_DISPATCH_PROPERTYGET, nullptr, 0, &r, nullptr), VRV_OK);
  ASSERT_EQ(r.vt, VRV_VT_BSTR);
  EXPECT_STREQ(r.s, "销售报表");
  lib.ClearValue(&r);
  EXPECT_EQ(r.vt, VRV_VT_EMPTY);
  // A Boolean comes back as -1; any non-zero number sets it.
  const vrv_value seven[] = {Int(7)};
  ASSERT_EQ(lib.Invoke(c, 214, VRV_DISPATCH_PROPERTYPUT, seven, 1, nullptr, nullptr), VRV_OK);
  ASSERT_EQ(lib.Invoke(c, 214, VRV_DISPATCH_PROPERTYGET | VRV_DISPATCH_METHOD, nullptr, 0, &r, nullptr), VRV_OK);
  EXPECT_EQ(r.vt, VRV_VT_BOOL);
  EXPECT_EQ(r.i, VRV_TRUE);

  // Refusals: a wrong kind, a wrong count, a read-only put, a kind no member takes, a broken text.
  const vrv_value number[] = {Int(1)};
  EXPECT_EQ(lib.Invoke(c, 234, VRV_DISPATCH_METHOD, number, 1, &r, nullptr), VRV_E_TYPEMISMATCH);
  EXPECT_NE(lib.LastError().find("GetPageCount"), std::string::npos);
  EXPECT_EQ(lib.Invoke(c, 221, VRV_DISPATCH_METHOD, caption, 1, &r, nullptr), VRV_E_BADPARAMCOUNT);
  const vrv_value yes[] = {Bool(true)};
  EXPECT_EQ(lib.Invoke(c, 209, VRV_DISPATCH_PROPERTYPUT, yes, 1, nullptr, nullptr), VRV_E_MEMBERNOTFOUND);
  const vrv_value odd[] = {vrv_value{9, 0, nullptr}};
  EXPECT_EQ(lib.Invoke(c, 217, VRV_DISPATCH_METHOD, odd, 1, &r, nullptr), VRV_E_TYPEMISMATCH);
  const vrv_value broken[] = {Text("\xff\xfe")};
  EXPECT_EQ(lib.Invoke(c, -518, VRV_DISPATCH_PROPERTYPUT, broken, 1, nullptr, nullptr), VRV_E_INVALIDARG);
  EXPECT_EQ(lib.Invoke(c, 999, VRV_DISPATCH_METHOD, nullptr, 0, &r, nullptr), VRV_E_UNKNOWNNAME);
  EXPECT_EQ(lib.Invoke(c + 1000, 236, VRV_DISPATCH_METHOD, nullptr, 0, &r, nullptr), VRV_E_HANDLE);

  EXPECT_EQ(lib.AddRef(c), VRV_OK);
  EXPECT_EQ(lib.Release(c), VRV_OK);
  EXPECT_EQ(lib.CanUnloadNow(), VRV_FALSE);
  EXPECT_EQ(lib.Release(c), VRV_OK);
  EXPECT_EQ(lib.CanUnloadNow(), VRV_OK);
  EXPECT_EQ(lib.Release(c), VRV_E_HANDLE);
}

TEST(ViewerLibrary, EventsAndThePageGoThroughCCallbacks) {
  TViewerLibrary& lib = Library();
  ASSERT_NE(lib.Handle, nullptr);
  QWidget host;
  vrv_handle c = 0;
  ASSERT_EQ(lib.CreateControl(&host, &c), VRV_OK) << lib.LastError();
  void* w = nullptr;
  ASSERT_EQ(lib.GetWidget(c, &w), VRV_OK);
  auto* widget = static_cast<QWidget*>(w);
  EXPECT_EQ(widget->parentWidget(), &host);
  host.resize(300, 200);
  widget->resize(300, 200);
  host.show();

  TSeen seen;
  vrv_event_sink sink{};
  sink.user = &seen;
  sink.on_click = [](void* u) { ++static_cast<TSeen*>(u)->Clicks; };
  sink.on_destroy = [](void* u) { ++static_cast<TSeen*>(u)->Destroyed; };
  sink.on_create = [](void* u) { ++static_cast<TSeen*>(u)->Created; };
  sink.on_key_press = [](void* u, int16_t* key) {
    static_cast<TSeen*>(u)->Keys.push_back(*key);
    *key = 'B';  // the host changes the key; the JSON line sees the new one
  };
  ASSERT_EQ(lib.SetEventSink(c, &sink), VRV_OK);
  // The control was made before the host listened: connecting tells of it.
  EXPECT_EQ(seen.Created, 1);
  ASSERT_EQ(lib.SetEventLines(c, [](void* u, const char* line) { static_cast<TSeen*>(u)->Lines.push_back(line); },
                              &seen),
            VRV_OK);
  ASSERT_EQ(seen.Lines.size(), 1u);
  EXPECT_EQ(seen.Lines[0], R"({"event":"OnCreate"})");
  EXPECT_EQ(seen.Created, 1);  // the lines connecting are not the host's callbacks
  vrv_page page{};
  page.user = &seen;
  page.set_status_text = [](void* u, const char* t) { static_cast<TSeen*>(u)->Status.push_back(t); };
  page.set_title = [](void* u, const char* t) { static_cast<TSeen*>(u)->Titles.push_back(t); };
  ASSERT_EQ(lib.SetPage(c, &page), VRV_OK);

  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QApplication::sendEvent(widget, &release);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(widget, &key);
  EXPECT_EQ(seen.Clicks, 1);
  ASSERT_EQ(seen.Keys.size(), 1u);
  EXPECT_EQ(seen.Keys[0], 'a');
  EXPECT_NE(std::find(seen.Lines.begin(), seen.Lines.end(), R"({"event":"OnClick"})"), seen.Lines.end());
  EXPECT_NE(std::find(seen.Lines.begin(), seen.Lines.end(), R"({"event":"OnKeyPress","key":66})"), seen.Lines.end());

  // The page objects by their names, through a JSON command line.
  char* answer = nullptr;
  ASSERT_EQ(lib.RunCommand(c, R"({"id":1,"method":"InitApplication","args":["window","document"]})", &answer),
            VRV_OK);
  EXPECT_STREQ(answer, R"({"id":1,"hr":0,"result":null})");
  lib.FreeString(answer);
  ASSERT_EQ(seen.Status.size(), 1u);
  EXPECT_EQ(seen.Status[0], "报表预览器！");
  // For a look: the control with its engine open, as the library draws it
  // inside the host's widget.
  QApplication::processEvents();
  host.grab().save(QString(VESSA_BINARY_DIR) + "/viewer/control/library-control.png");
  ASSERT_EQ(lib.RunCommand(c, "no json", &answer), VRV_OK);
  EXPECT_EQ(std::string(answer).rfind(R"({"id":null,"hr":-2147024809,"error":)", 0), 0u) << answer;
  lib.FreeString(answer);

  // The host's window goes first and takes the control with it: the handle
  // answers so, and its release still works.
  const size_t lines = seen.Lines.size();
  delete widget;  // as the parent's destruction would
  EXPECT_EQ(seen.Destroyed, 1);
  EXPECT_GT(seen.Lines.size(), lines);  // OnDestroy as a line too
  vrv_value r{};
  EXPECT_EQ(lib.Invoke(c, 236, VRV_DISPATCH_METHOD, nullptr, 0, &r, nullptr), VRV_E_HANDLE);
  EXPECT_NE(lib.LastError().find("parent"), std::string::npos);
  EXPECT_EQ(lib.Release(c), VRV_OK);
  EXPECT_EQ(lib.CanUnloadNow(), VRV_OK);
}

TEST(ViewerLibrary, JsonLinesLoadAPackageIntoTheLibrarysControl) {
  TViewerLibrary& lib = Library();
  ASSERT_NE(lib.Handle, nullptr);
  vrv_handle c = 0;
  ASSERT_EQ(lib.CreateControl(nullptr, &c), VRV_OK) << lib.LastError();
  void* w = nullptr;
  ASSERT_EQ(lib.GetWidget(c, &w), VRV_OK);
  auto* widget = static_cast<QWidget*>(w);
  widget->resize(640, 420);
  widget->show();

  // Without an engine the package has nowhere to go; InitApplication
  // without page objects opens one.
  const QString package = QString::fromStdString(OrderLinesPackage(40));
  QJsonObject a = Command(lib, c, {{"id", 1}, {"method", "ReportInit"}, {"args", QJsonArray{package}}});
  EXPECT_LT(a.value("hr").toInteger(), 0);
  a = Command(lib, c, {{"id", 2}, {"method", "InitApplication"}, {"args", QJsonArray{QJsonValue(), QJsonValue()}}});
  ASSERT_EQ(a.value("hr").toInt(-1), 0) << a.value("error").toString().toStdString();
  a = Command(lib, c, {{"id", 3}, {"dispid", 217}, {"args", QJsonArray{package}}});
  ASSERT_EQ(a.value("hr").toInt(-1), 0) << a.value("error").toString().toStdString();
  a = Command(lib, c, {{"id", 4}, {"method", "GetPageCount"}, {"args", QJsonArray{""}}});
  EXPECT_EQ(a.value("hr").toInt(-1), 0);
  EXPECT_GE(a.value("result").toInt(), 1);  // the order lines, shown first
  a = Command(lib, c, {{"id", 5}, {"method", "GetParamValue"}, {"args", QJsonArray{"region"}}});
  EXPECT_EQ(a.value("result").toString(), "north");
  a = Command(lib, c, {{"id", 6}, {"method", "GetPageCount"}, {"args", QJsonArray{"NoSuchReport"}}});
  EXPECT_EQ(a.value("result").toInt(-1), 0);
  QApplication::processEvents();
  widget->grab().save(QString(VESSA_BINARY_DIR) + "/viewer/control/library-package.png");

  // The automatic table becomes the current report (its page count is
  // the preview's); closing the engine then switches off its writing.
  a = Command(lib, c, {{"id", 7}, {"method", "GetPageCount"}, {"args", QJsonArray{"linetable"}}});
  EXPECT_EQ(a.value("hr").toInt(-1), 0);
  EXPECT_EQ(a.value("result").toInt(), 1);
  a = Command(lib, c, {{"id", 8}, {"method", "CloseApplicaion"}});
  EXPECT_EQ(a.value("hr").toInt(-1), 0);
  a = Command(lib, c, {{"id", 9}, {"method", "GetPageCount"}, {"args", QJsonArray{""}}});
  EXPECT_EQ(a.value("result").toInt(-1), 0);  // no engine again
  EXPECT_EQ(lib.Release(c), VRV_OK);
}

}  // namespace
