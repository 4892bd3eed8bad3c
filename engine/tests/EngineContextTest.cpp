// Engine contexts: which one is current, what each owns, and when it ends.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "engine/EngineContext.h"
#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/ReportNames.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrParser.h"
#include "engine/TvrView.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/UiService.h"

using namespace vr;

namespace {

// A part that notes, as it ends, which context was current then.
struct TEndWitness {
  // Stays null until a test sets it, and a part without a list notes nothing as it ends.
  std::vector<TvrEngineContext*>* Ends = nullptr;
  ~TEndWitness() {
    // The address is taken inside the destructor, so it names the context current at that moment,
    // which need not be the one the part was made in. It serves for comparison only, as that
    // context may itself be ending.
    if (Ends) Ends->push_back(&CurrentEngineContext());
  }
};

// Two parts that note the order they end in.
struct TFirstPart {
  // Points at a list of the test, which has to outlive the context that owns this part.
  std::vector<int>* Order = nullptr;
  ~TFirstPart() {
    if (Order) Order->push_back(1);
  }
};
struct TSecondPart {
  std::vector<int>* Order = nullptr;
  ~TSecondPart() {
    if (Order) Order->push_back(2);
  }
};

}  // namespace

TEST(EngineContext, AScopeMakesAFreshContextCurrentAndPutsTheEarlierOneBack) {
  TvrEngineContext& outer = CurrentEngineContext();
  // Both fields get values that differ from a fresh state's, so the 0 and the empty text seen
  // inside the scope can't be leftovers, and 7 and "outer" show afterwards that this state was not
  // touched.
  Engine().PreparedPageNo = 7;
  Engine().LoadErrorText = "outer";
  {
    TEngineContextScope scope;
    EXPECT_EQ(&CurrentEngineContext(), &scope.Context());
    EXPECT_NE(&scope.Context(), &outer);
    EXPECT_EQ(&Engine(), &scope.Context().State());
    EXPECT_EQ(Engine().PreparedPageNo, 0);
    EXPECT_TRUE(Engine().LoadErrorText.empty());
    // The nested scope has to start from 0 again in spite of this 3, and the 3 has to be back when
    // it ends.
    Engine().PreparedPageNo = 3;
    {
      TEngineContextScope inner;
      EXPECT_EQ(Engine().PreparedPageNo, 0);
    }
    EXPECT_EQ(Engine().PreparedPageNo, 3);
  }
  EXPECT_EQ(&CurrentEngineContext(), &outer);
  EXPECT_EQ(Engine().PreparedPageNo, 7);
  EXPECT_EQ(Engine().LoadErrorText, "outer");
}

TEST(EngineContext, ACallersContextKeepsItsStateFromScopeToScope) {
  // Declared outside the scopes that use it: a scope given a context only makes it current, so the
  // 41 and "0.00" set in the first scope are still there in the second.
  TvrEngineContext own;
  {
    TEngineContextScope scope(own);
    EXPECT_EQ(&scope.Context(), &own);
    Engine().NextObjectID = 41;
    NameState().CurFormatText = "0.00";
  }
  // Between the two scopes the thread's earlier context is current again, and neither value has
  // leaked into it.
  EXPECT_NE(Engine().NextObjectID, 41);
  EXPECT_NE(NameState().CurFormatText, "0.00");
  TEngineContextScope again(own);
  EXPECT_EQ(Engine().NextObjectID, 41);
  EXPECT_EQ(NameState().CurFormatText, "0.00");
}

TEST(EngineContext, PartsEndLastMadeFirstWhileTheirContextIsCurrent) {
  // Both lists are declared ahead of the context, as its parts write to them while they end.
  std::vector<int> order;
  std::vector<TvrEngineContext*> ends;
  TvrEngineContext* made = nullptr;
  {
    auto own = std::make_unique<TvrEngineContext>();
    made = own.get();
    // A part is made when it is first asked for, so these three lines fix the order of making:
    // first, second, witness. They end in reverse, which gives {2, 1} in the list.
    own->Part<TFirstPart>().Order = &order;
    own->Part<TSecondPart>().Order = &order;
    own->Part<TEndWitness>().Ends = &ends;
    EXPECT_EQ(&own->Part<TFirstPart>(), &own->Part<TFirstPart>());  // one of each
    // Freed while another context is current: the parts still see their own.
  }
  // Asking twice more for the first part made no further one, or a third entry would stand here.
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  ASSERT_EQ(ends.size(), 1u);
  // The context is gone by now, so the pointer is compared and must not be followed.
  EXPECT_EQ(ends[0], made);
  EXPECT_NE(&CurrentEngineContext(), made);
}

TEST(EngineContext, AThreadWithoutOneGetsItsOwnAndFreesItAtItsEnd) {
  TvrEngineContext* mine = &CurrentEngineContext();
  Engine().PreparedPageNo = 5;
  std::vector<TvrEngineContext*> ends;
  TvrEngineContext* theirs = nullptr;
  // A start value no fresh state has: the 0 expected later must have been read on the thread.
  int theirPage = -1;
  std::thread t([&] {
    theirs = &CurrentEngineContext();
    theirPage = Engine().PreparedPageNo;
    Engine().PreparedPageNo = 9;
    EXPECT_EQ(&CurrentEngineContext(), theirs);  // the same one on every use
    // The witness sits in the thread's own context and reports when that context is freed. The
    // list is read only after the join, so it needs no lock.
    CurrentContextPart<TEndWitness>().Ends = &ends;
  });
  t.join();
  EXPECT_NE(theirs, mine);
  EXPECT_EQ(theirPage, 0);
  ASSERT_EQ(ends.size(), 1u);  // freed when the thread ended, current then
  EXPECT_EQ(ends[0], theirs);
  // The 9 written on the thread went to that thread's state, and this one still holds its 5.
  EXPECT_EQ(Engine().PreparedPageNo, 5);
}

TEST(EngineContext, EachContextHasItsOwnServicesOnceTheEngineRuns) {
  StartEngine();
  TvrParser* parser = Engine().GlobalParser;
  ASSERT_NE(parser, nullptr);
  // Counted after the start, so the number includes the libraries the engine itself adds and can
  // be compared with that of another context.
  const size_t libraries = Registries().FunctionLibraries.size();
  TvrGlobals* globals = &EngineGlobals();
  {
    // StartEngine is not called again in here: once the engine runs, a new context comes with its
    // own parser, interpreter, globals and function libraries.
    TEngineContextScope scope;
    ASSERT_NE(Engine().GlobalParser, nullptr);
    EXPECT_NE(Engine().GlobalParser, parser);
    EXPECT_NE(Engine().GlobalInterpreter, nullptr);
    EXPECT_NE(&EngineGlobals(), globals);
    // The globals of a context must point at the parser of the same context, not at the one of the
    // context around it.
    EXPECT_EQ(EngineGlobals().GlobalParser, Engine().GlobalParser);
    EXPECT_EQ(Registries().FunctionLibraries.size(), libraries);
    EXPECT_NE(Registries().InstalledFunctions.Find("PADLEFT"), nullptr);
    EXPECT_NE(Registries().FunctionLibraries.front().get(), nullptr);
  }
  EXPECT_EQ(Engine().GlobalParser, parser);
  EXPECT_EQ(&EngineGlobals(), globals);
}

TEST(EngineContext, TheKindsAreSharedByEveryContext) {
  StartEngine();
  TEngineContextScope scope;
  auto memo = CreateViewByType(gtMemo, "");
  ASSERT_NE(memo, nullptr);
  // Declared outside the thread, so the view outlives the context it was made in and is freed on
  // the test's thread.
  std::unique_ptr<TvrView> onThread;
  // The thread never starts the engine and has a context of its own, yet it can make a line view,
  // because the kinds don't belong to a context.
  std::thread t([&] { onThread = CreateViewByType(gtLine, ""); });
  t.join();
  EXPECT_NE(onThread, nullptr);
}

TEST(EngineContext, AnInstalledUiServiceAnswersInItsContextOnly) {
  // The installed service is owned by the context from the next line on. This plain pointer is
  // kept to read what was asked, and is good only until the earlier service is put back.
  auto* scripted = new TScriptedUiService;
  auto previous = InstallUiService(std::unique_ptr<TUiService>(scripted));
  {
    TEngineContextScope scope;
    EXPECT_NE(&UiService(), scripted);
    UiService().ShowError("caption", "elsewhere");  // the headless default
  }
  UiService().ShowError("caption", "here");
  // One entry, not two: the error shown inside the scope went to that context's own service.
  ASSERT_EQ(scripted->Asked.size(), 1u);
  EXPECT_EQ(scripted->Asked[0].Text, "here");
  InstallUiService(std::move(previous));
}

TEST(EngineContext, DataModulesAreFoundInTheirOwnContextOnly) {
  auto outerModule = std::make_unique<TDataModule>();
  outerModule->SetName("SharedName");
  // Declared outside the scope so that the module outlives the context it registered in.
  std::unique_ptr<TDataModule> innerModule;
  {
    TEngineContextScope scope;
    // The outer module has the same name already, so a lookup that reached beyond the current
    // context would find it here.
    EXPECT_EQ(FindGlobalComponent("SharedName"), nullptr);
    innerModule = std::make_unique<TDataModule>();
    innerModule->SetName("SharedName");
    EXPECT_EQ(FindGlobalComponent("SharedName"), innerModule.get());
  }
  EXPECT_EQ(FindGlobalComponent("SharedName"), outerModule.get());
  // Freed under another context (its own has ended): nothing is left
  // behind, and the outer context's list keeps its own module.
  innerModule.reset();
  EXPECT_EQ(FindGlobalComponent("SharedName"), outerModule.get());
  TvrEngineContext other;
  std::unique_ptr<TDataModule> otherModule;
  {
    TEngineContextScope scope(other);
    otherModule = std::make_unique<TDataModule>();
    otherModule->SetName("Other");
  }
  // At this point the outer context is current, not the module's own. The module must still leave
  // the list it was entered in, which the lookup below checks by making that context current
  // again.
  otherModule.reset();  // leaves the list of its context, which lives on
  TEngineContextScope scope(other);
  EXPECT_EQ(FindGlobalComponent("Other"), nullptr);
  EXPECT_TRUE(GlobalComponents().empty());
}
