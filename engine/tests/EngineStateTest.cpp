// The calculation error handler and component lookup by path.
#include <gtest/gtest.h>

#include "engine/EngineState.h"
#include "engine/EngineUtils.h"
#include "engine/TOstraHackGlobals.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrReport.h"
#include "engine/TvrView.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/TStringList.h"

using namespace vr;

TEST(ReportCalcError, CollectsReportObjectAndMessage) {
  auto& st = Engine();
  TvrReport report;
  report.SetName("Report1");
  TvrView view;
  view.Name = "Memo1";
  view.Memo.Add("[Price]");
  // The handler takes no report or object as arguments: it finds them through these three fields
  // of the engine state.
  st.CurReport = &report;
  st.MasterReport = &report;
  st.CurView = &view;
  ReportCalcError(EConvertError("bad value"));
  EXPECT_TRUE(st.LoadError);
  EXPECT_TRUE(report.Terminated);
  // The parts in order: a heading, the text of the current object, the report's name, the object's
  // name and the message of the exception, divided by carriage returns.
  EXPECT_EQ(st.LoadErrorText, LoadLocaleStr(55200) + "\r[Price]\r\r" + LoadLocaleStr(55201) + " Report1\r" +
                                  LoadLocaleStr(55202) + " Memo1\r\rbad value");
  // Without a current object its text and its name line drop out, while the report line stays. The
  // second text replaces the first and is not added to it.
  st.CurView = nullptr;
  ReportCalcError(EConvertError("x"));
  EXPECT_EQ(st.LoadErrorText, LoadLocaleStr(55200) + "\r\r" + LoadLocaleStr(55201) + " Report1\r\rx");
  // The state still points at the report and holds on to this test's error, so it is reset before
  // the local objects go.
  st = TvrEngineState{};
}

TEST(FindComponentByPath, OneToThreeParts) {
  // Each component is owned by the one passed to its constructor, so deleting the form at the end
  // frees all four.
  auto* form = new TDataModule();
  form->SetName("Form1");
  auto* module = new TComponent(form);
  module->SetName("Module");
  auto* ds = new TComponent(module);
  ds->SetName("Orders");
  auto* direct = new TComponent(form);
  direct->SetName("Direct");

  // With a container given, the path starts below it. Without one, the first part names a global
  // component such as the data module. Case does not matter in either form.
  EXPECT_EQ(FindComponentByPath(form, "direct"), direct);
  EXPECT_EQ(FindComponentByPath(nullptr, "Form1.Direct"), direct);
  EXPECT_EQ(FindComponentByPath(nullptr, "form1.module.orders"), ds);
  // A missing middle part gives null, even though "orders" does exist elsewhere in the form.
  EXPECT_EQ(FindComponentByPath(nullptr, "Form1.Nothing.orders"), nullptr);
  EXPECT_EQ(FindComponentByPath(nullptr, "NoForm.Direct"), nullptr);

  // A hook may redirect the container and rename the component.
  OstraHackGlobals().FindComponentHook = [&](const AnsiString& name, AnsiString& sub) -> TComponent* {
    // The hook gets the first part as the name and the rest by reference. Here "vessa_orders"
    // becomes "Direct", which is then looked up in the form returned.
    if (SameText(name, "CustomerData")) {
      if (sub == "vessa_orders") sub = "Direct";
      return form;
    }
    return nullptr;
  };
  EXPECT_EQ(FindComponentByPath(nullptr, "CustomerData.vessa_orders"), direct);
  OstraHackGlobals().FindComponentHook = [&](const AnsiString&, AnsiString&) -> TComponent* {
    throw Exception("hook failed");
  };
  try {
    FindComponentByPath(nullptr, "A.B");
    FAIL();
  } catch (const EClassNotFound& e) {
    // The hook's own message is replaced by one that names the whole path.
    EXPECT_EQ(e.Message(), "Missing A.B");
  }
  // The hook is held globally and captures this test's locals by reference, so it must not outlast
  // them.
  OstraHackGlobals().FindComponentHook = nullptr;

  TStringList names;
  // The module has a child and fails the condition. "Orders" would meet it but sits one level
  // deeper, and only direct children are listed.
  GetComponentNames(form, [](TComponent* c) { return c->ComponentCount() == 0; }, names, nullptr);
  EXPECT_EQ(names.ToVector(), (std::vector<AnsiString>{"Direct"}));
  // Without a container the names carry that of their form. The last argument is left out of the
  // result, and the list is emptied first, or "Direct" would still be in it.
  GetComponentNames(nullptr, [](TComponent*) { return true; }, names, direct);
  EXPECT_EQ(names.ToVector(), (std::vector<AnsiString>{"Form1.Module"}));
  delete form;
}
