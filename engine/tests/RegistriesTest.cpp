// The extension tables and the object factory.
#include <gtest/gtest.h>

#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/TvrExportFilter.h"
#include "engine/TvrFunctionLibrary.h"
#include "engine/TvrView.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TStringList.h"

using namespace vr;

namespace {
// Sets no ObjectType of its own, unlike TTestMemo, whose constructor sets gtMemo before the
// factory hands the object out.
class TTestShape : public TvrView {
 public:
  VR_CLASS_NAME(TTestShape)
};
class TTestMemo : public TvrView {
 public:
  VR_CLASS_NAME(TTestMemo)
  TTestMemo() { ObjectType = gtMemo; }
};
class TTestFilter : public TvrExportFilter {
 public:
  VR_CLASS_NAME(TTestFilter)
};
class TTestLibrary : public TvrFunctionLibrary {
 public:
  VR_CLASS_NAME(TTestLibrary)
  void DoFunction(int, const Variant&, const Variant&, const Variant&, Variant&) override {}
};
// Each N is a distinct class with its own name, which the limit test needs because registering one
// class twice adds no second entry. N must stay within 0 to 32, the indexes of kNames; a longer
// run of classes needs more names there.
template <int N>
class TNumbered : public TvrView {
 public:
  static constexpr const char* StaticClassName() { return kNames[N]; }
  const char* ClassName() const override { return kNames[N]; }
  static constexpr const char* kNames[] = {"K0",  "K1",  "K2",  "K3",  "K4",  "K5",  "K6",  "K7",  "K8",
                                           "K9",  "K10", "K11", "K12", "K13", "K14", "K15", "K16", "K17",
                                           "K18", "K19", "K20", "K21", "K22", "K23", "K24", "K25", "K26",
                                           "K27", "K28", "K29", "K30", "K31", "K32"};
};
// Expands the index pack into one class reference per number, so a sequence of 33 yields
// TNumbered<0> to TNumbered<32> in that order.
template <int... I>
std::vector<TvrViewClass> Numbered(std::integer_sequence<int, I...>) {
  return {ClassOf<TNumbered<I>, TvrView>()...};
}

// The load error state belongs to the engine, which the tests of the process share, and its text
// grows with each failed lookup. Clearing it on entry gives a test a known start; clearing it in
// the destructor also covers a test that an ASSERT leaves early.
struct ResetLoadError {
  ResetLoadError() {
    Engine().LoadError = false;
    Engine().LoadErrorText.clear();
  }
  ~ResetLoadError() {
    Engine().LoadError = false;
    Engine().LoadErrorText.clear();
  }
};
}  // namespace

TEST(Registries, CreateViewByTypeNumbersEveryObject) {
  ResetLoadError reset;
  auto shape = ClassOf<TTestShape, TvrView>();
  RegisterAddInObject(shape, nullptr, "55338");
  // The text object's class goes back for the other tests of the process.
  struct TKeepMemo {
    // Taken before the test class is installed; the destructor puts it back even when an ASSERT
    // returns early.
    TvrViewClass kept = KindRegistry().BuiltInViews[gtMemo];
    ~TKeepMemo() { KindRegistry().BuiltInViews[gtMemo] = kept; }
  } keepMemo;
  RegisterBuiltInView(gtMemo, ClassOf<TTestMemo, TvrView>());

  // The counter runs on through the process, so the expected numbers are relative to its value
  // here: the shape takes before, the memo before + 1.
  int32_t before = Engine().NextObjectID;
  auto v = CreateViewByType(gtAddIn, "TTestShape");
  ASSERT_TRUE(v);
  EXPECT_STREQ(v->ClassName(), "TTestShape");
  EXPECT_EQ(v->ObjectType, gtAddIn);
  EXPECT_EQ(v->ObjectID, before);
  EXPECT_EQ(Engine().NextObjectID, before + 1);

  auto m = CreateViewByType(gtMemo, "");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->ObjectType, gtMemo);
  EXPECT_EQ(m->ObjectID, before + 1);

  // Codes 5 to 9 and above 10 create nothing and use no number.
  for (uint8_t code : {5, 7, 9, 11, 255}) EXPECT_EQ(CreateViewByType(code, "TTestShape"), nullptr);
  // Two objects were created above, so the counter stands at before + 2 only if the refused codes
  // drew no number.
  EXPECT_EQ(Engine().NextObjectID, before + 2);
  // A built-in code without an installed class gives nothing.
  const TvrViewClass line = KindRegistry().BuiltInViews[gtLine];
  KindRegistry().BuiltInViews[gtLine] = nullptr;
  EXPECT_EQ(CreateViewByType(gtLine, ""), nullptr);
  KindRegistry().BuiltInViews[gtLine] = line;

  // Class names compare exactly.
  EXPECT_THROW(CreateViewByType(gtAddIn, "ttestshape"), EClassNotFound);
  UnregisterAddInObject(shape);
}

TEST(Registries, UnknownClassesAccumulateInTheErrorText) {
  ResetLoadError reset;
  try {
    CreateViewByType(gtAddIn, "TA");
    FAIL();
  } catch (const EClassNotFound& e) {
    // The exception carries the whole accumulated text, each class name followed by a carriage
    // return: "TA\r" after the first failure, "TA\rTB\r" after the second.
    EXPECT_EQ(e.Message(), "TA\r");
  }
  try {
    CreateViewByType(gtAddIn, "TB");
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), "TA\rTB\r");
  }
  EXPECT_TRUE(Engine().LoadError);
}

TEST(Registries, RepeatedRegistrationsAreCounted) {
  auto shape = ClassOf<TTestShape, TvrView>();
  auto& t = KindRegistry().AddInObjects;
  size_t base = t.size();
  RegisterAddInObject(shape, nullptr, "1");
  RegisterDialogControl(shape, nullptr, "2");  // same class: no second entry
  EXPECT_EQ(t.size(), base + 1);
  // The first registration decides the entry: the second changes neither the hint nor the
  // IsControl flag, and only raises the count to two.
  EXPECT_EQ(t.back().ButtonHint, "1");
  EXPECT_FALSE(t.back().IsControl);
  // The first unit's end keeps the entry that the second still relies on.
  UnregisterAddInObject(shape);
  EXPECT_EQ(t.size(), base + 1);
  UnregisterAddInObject(shape);
  EXPECT_EQ(t.size(), base);
  UnregisterAddInObject(shape);  // unbalanced: harmless
  EXPECT_EQ(t.size(), base);
}

TEST(Registries, ExportFiltersKeepTheFirstOfAClass) {
  // The table keeps the address of a filter on this stack, so the entry must be gone before the
  // test returns.
  TTestFilter first, second;
  auto& t = Registries().ExportFilters;
  size_t base = t.size();
  RegisterExportFilter(&first, "Text", "*.txt");
  RegisterExportFilter(&second, "Text 2", "*.txt");
  ASSERT_EQ(t.size(), base + 1);
  EXPECT_EQ(t.back().Filter, &first);
  // Registration compares classes but removal compares instances, so passing the second filter
  // does not remove the first one's entry.
  UnregisterExportFilter(&second);  // never entered: the first one's entry stays
  EXPECT_EQ(t.size(), base + 1);
  UnregisterExportFilter(&first);
  EXPECT_EQ(t.size(), base);
}

TEST(Registries, FunctionLibrariesAreOwnedAndTheirDescriptionsDropped) {
  auto lib = ClassOf<TTestLibrary, TvrFunctionLibrary>();
  auto& r = Registries();
  size_t base = r.FunctionLibraries.size();
  RegisterFunctionLibrary(lib);
  RegisterFunctionLibrary(lib);
  ASSERT_EQ(r.FunctionLibraries.size(), base + 1);
  // A borrowed pointer: the table owns the library, so inst must not be used after the last
  // unregistration below.
  TvrFunctionLibrary* inst = r.FunctionLibraries.back().get();
  RegisterFunctionDesc(inst, "MYFUNC", "Test", "MYFUNC(x)");
  RegisterFunctionDesc(inst, "MYFUNC", "Other", "ignored");  // same name: kept once
  RegisterFunctionDesc(inst, "NOCAT", "", "ignored");         // no category: not listed
  ASSERT_NE(r.InstalledFunctions.Find("MyFunc"), nullptr);
  EXPECT_EQ(r.InstalledFunctions.Find("MyFunc")->Category, "Test");
  EXPECT_EQ(r.InstalledFunctions.GetDescription("myfunc"), "MYFUNC(x)");
  EXPECT_EQ(r.InstalledFunctions.Find("NOCAT"), nullptr);
  // Registered after MYFUNC yet listed before it, which shows that GetFunctions returns names in
  // alphabetical order; the category "test" also finds "Test".
  RegisterFunctionDesc(inst, "AFUNC", "Test", "");
  TStringList names;
  r.InstalledFunctions.GetFunctions("test", names);
  EXPECT_EQ(names.ToVector(), (std::vector<AnsiString>{"AFUNC", "MYFUNC"}));
  // Two registrations need two removals. The library and its descriptions go only with the second,
  // after which MYFUNC is no longer found.
  UnregisterFunctionLibrary(lib);
  EXPECT_EQ(r.FunctionLibraries.size(), base + 1);
  UnregisterFunctionLibrary(lib);
  EXPECT_EQ(r.FunctionLibraries.size(), base);
  EXPECT_EQ(r.InstalledFunctions.Find("MYFUNC"), nullptr);
}

TEST(Registries, DesignerToolsReplaceByCaption) {
  auto& t = Registries().DesignerTools;
  size_t base = t.size();
  int clicked = 0;
  RegisterDesignerTool("Tool", nullptr, [&](TObject*) { clicked = 1; });
  RegisterDesignerTool("Tool", nullptr, [&](TObject*) { clicked = 2; });
  RegisterDesignerTool("tool", nullptr, nullptr);  // exact comparison: a new entry
  ASSERT_EQ(t.size(), base + 2);
  // The repeated caption replaced the handler in place, so the entry at base runs the second
  // lambda and sets clicked to 2.
  t[base].OnClick(nullptr);
  EXPECT_EQ(clicked, 2);
  // The handlers hold a reference to the local clicked, so their entries must not outlive this
  // test.
  t.resize(base);
}

TEST(Registries, TablesHaveFixedLimits) {
  auto& t = KindRegistry().AddInObjects;
  size_t base = t.size();
  auto classes = Numbered(std::make_integer_sequence<int, 33>());
  int registered = 0;
  for (auto c : classes) {
    // Checked anew for each class, since the table may already hold entries: with base entries
    // present, the first kMaxAddInObjects - base classes go in and the rest must throw. The 33
    // classes have to be enough to fill the free places.
    if (static_cast<int>(t.size()) < kMaxAddInObjects) {
      RegisterAddInObject(c, nullptr, "");
      ++registered;
    } else {
      EXPECT_THROW(RegisterAddInObject(c, nullptr, ""), EListError);
    }
  }
  EXPECT_EQ(t.size(), static_cast<size_t>(kMaxAddInObjects));
  // Classes were accepted in order until the table was full, so the first registered ones are
  // exactly those to remove.
  for (int i = 0; i < registered; ++i) UnregisterAddInObject(classes[static_cast<size_t>(i)]);
  EXPECT_EQ(t.size(), base);
}
