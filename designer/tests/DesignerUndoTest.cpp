// Undo, redo and the designer's clipboard, on real objects of a real page
// in a real designer window.
#include <QScrollArea>
#include <QScrollBar>

#include <fstream>
#include <sstream>

#include "designer/tests/DesignerWindowTestStart.h"
#include "engine/StreamRecords.h"

namespace vr::testing {
namespace {

class DesignerUndo : public TDesignerWindowTest {
 protected:
  void TearDown() override {
    ClearClipboardStreams();
    TDesignerWindowTest::TearDown();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (int i = 0; i < page->ObjectList.Count(); ++i) out.push_back(page->ObjectList[i]->Name);
    return out;
  }
  // What the objects are, in list order: name and bounds.
  std::vector<std::string> Layout() const {
    std::vector<std::string> out;
    for (int i = 0; i < page->ObjectList.Count(); ++i) {
      TvrView* v = page->ObjectList[i];
      std::ostringstream s;
      s << v->Name << "@" << v->GetLeft() << "," << v->GetTop() << "," << v->GetWidth() << "," << v->GetHeight();
      out.push_back(s.str());
    }
    return out;
  }
};

TEST_F(DesignerUndo, TheHundredAndFirstStepDropsTheOldest) {
  TvrMemoView* m = Memo("Memo1", 0, 10, 40, 20);
  Open();
  Select({m});
  for (int i = 1; i <= 101; ++i) {
    form->BeforeChange();
    m->SetLeft(i);
    form->AfterChange();
  }
  EXPECT_EQ(form->UndoCount(), 100);
  for (int i = 0; i < 100; ++i) form->UndoBClick();
  // The step that recorded Left 0 was dropped: a hundred undos end at 1.
  EXPECT_EQ(page->ObjectList[0]->GetLeft(), 1);
  EXPECT_EQ(form->UndoCount(), 0);
  EXPECT_EQ(form->RedoCount(), 100);
  EXPECT_FALSE(form->N46->isEnabled());
  EXPECT_TRUE(form->N48->isEnabled());
  form->UndoBClick();  // nothing left: nothing happens
  EXPECT_EQ(page->ObjectList[0]->GetLeft(), 1);
  for (int i = 0; i < 100; ++i) form->RedoBClick();
  EXPECT_EQ(page->ObjectList[0]->GetLeft(), 101);
}

TEST_F(DesignerUndo, CutAndOneUndoRestoreOnce) {
  TvrMemoView* a = Memo("MemoA", 10, 10, 40, 20);
  TvrMemoView* b = Memo("MemoB", 60, 10, 40, 20);
  Memo("MemoC", 110, 10, 40, 20);
  Open();
  Select({b});
  form->BeforeChange();  // an earlier step: MemoB moved
  b->SetLeft(70);
  Select({a, b});
  form->CutBClick();
  EXPECT_EQ(Names(), (std::vector<std::string>{"MemoC"}));
  EXPECT_EQ(ClipboardStreams().size(), 2u);
  form->UndoBClick();
  EXPECT_EQ(Layout(), (std::vector<std::string>{"MemoA@10,10,40,20", "MemoB@70,10,40,20", "MemoC@110,10,40,20"}));
  form->UndoBClick();  // further back: MemoB returns to 60
  EXPECT_EQ(Layout(), (std::vector<std::string>{"MemoA@10,10,40,20", "MemoB@60,10,40,20", "MemoC@110,10,40,20"}));
}

TEST_F(DesignerUndo, PasteUndoRedoKeepNamesAndPlaces) {
  TvrMemoView* a = Memo("MemoA", 40, 30, 40, 20);
  TvrMemoView* b = Memo("MemoB", 100, 50, 40, 20);
  Open();
  Select({a, b});
  form->CopyBClick();
  form->PstBClick();
  // New names; the group moves to the top-left corner of the page.
  const std::vector<std::string> pasted{"MemoA@40,30,40,20", "MemoB@100,50,40,20", "Memo1@0,0,40,20",
                                        "Memo2@60,20,40,20"};
  EXPECT_EQ(Layout(), pasted);
  EXPECT_EQ(form->FSelectedCount, 2);
  EXPECT_NE(page->ObjectList[2]->ObjectID, a->ObjectID);
  form->UndoBClick();
  EXPECT_EQ(Names(), (std::vector<std::string>{"MemoA", "MemoB"}));
  form->RedoBClick();
  EXPECT_EQ(Layout(), pasted);
  form->UndoBClick();  // the redone objects can be taken back again
  EXPECT_EQ(Names(), (std::vector<std::string>{"MemoA", "MemoB"}));
}

TEST_F(DesignerUndo, ScrolledPasteRoundsToTheGrid) {
  TvrMemoView* a = Memo("MemoA", 40, 30, 40, 20);
  Open();
  form->resize(400, 300);
  QApplication::processEvents();
  Select({a});
  form->CopyBClick();
  // The page point 37, 53 at the view's corner (the paper may stand right
  // of and below the strips of the band titles).
  const QPoint paper = form->PageView->pos();
  form->ScrollBox1->horizontalScrollBar()->setValue(paper.x() + 37);
  form->ScrollBox1->verticalScrollBar()->setValue(paper.y() + 53);
  ASSERT_EQ(form->VisiblePageOrigin(), QPoint(37, 53));
  form->PstBClick();
  TvrView* pasted = page->ObjectList[1];
  EXPECT_EQ(pasted->GetLeft(), 32);
  EXPECT_EQ(pasted->GetTop(), 48);
}

TEST_F(DesignerUndo, PasteWithABandSelectedGoesToTheBandsTop) {
  TvrMemoView* a = Memo("MemoA", 40, 30, 40, 20);
  TvrMemoView* b = Memo("MemoB", 100, 80, 40, 20);
  TvrBandView* band = Band("Data", btMasterData, 200, 40);
  Open();
  Select({a, b});
  form->CopyBClick();
  Select({band});
  form->PstBClick();
  ASSERT_EQ(page->ObjectList.Count(), 5);
  EXPECT_EQ(page->ObjectList[3]->GetTop(), 200);
  EXPECT_EQ(page->ObjectList[4]->GetTop(), 200);
  EXPECT_FALSE(band->Selected);
}

TEST_F(DesignerUndo, UniqueBandsAreNotPastedTwice) {
  TvrBandView* header = Band("Header", btPageHeader, 0, 40);
  TvrBandView* group = Band("Group", btGroupHeader, 60, 20);
  Open();
  Select({header, group});
  form->CopyBClick();
  form->PstBClick();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Header", "Group", "Band1"}));
}

TEST_F(DesignerUndo, ClipboardBytes) {
  // The clipboard keeps, per object: the type byte, the class name as a
  // record string, and the object's record at stream version 41. The
  // golden file was written once by copying this very object and is kept
  // to catch any change of those bytes.
  TvrMemoView* m = Memo("Memo1", 12, 34, 56, 78);
  m->Memo.Add("Total: [Sum]");
  m->FrameTyp = frAll;
  m->ObjectID = 7;
  Open();
  Select({m});
  form->CopyBClick();
  ASSERT_EQ(ClipboardStreams().size(), 1u);
  const std::string bytes = ClipboardStreams()[0]->Bytes();
  ASSERT_GT(bytes.size(), 14u);
  EXPECT_EQ(bytes.substr(0, 14), std::string("\x00\x0b\x00TvrMemoView", 14));
  std::ifstream golden(std::string(VESSA_TEST_DATA) + "/clipboard-memo.bin", std::ios::binary);
  ASSERT_TRUE(golden.good());
  const std::string want((std::istreambuf_iterator<char>(golden)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, want);
}

TEST_F(DesignerUndo, RestrictedDeleteRecordsOnlyWhatGoes) {
  TvrMemoView* a = Memo("MemoA", 10, 10, 40, 20);
  TvrMemoView* kept = Memo("Kept", 60, 10, 40, 20);
  kept->Restrictions = vrNoDelete;
  Open();
  Select({a, kept});
  form->DeleteSelected();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Kept"}));
  EXPECT_FALSE(kept->Selected);
  ASSERT_EQ(form->UndoCount(), 1);
  form->UndoBClick();
  EXPECT_EQ(Names(), (std::vector<std::string>{"MemoA", "Kept"}));  // no second "Kept"
  // Nothing deletable: no step at all.
  Select({kept});
  const int steps = form->UndoCount();
  form->DeleteSelected();
  EXPECT_EQ(form->UndoCount(), steps);
  EXPECT_EQ(Names(), (std::vector<std::string>{"MemoA", "Kept"}));
  // The window's own restriction keeps everything (the undo put a copy
  // of MemoA back in its place).
  Select({page->FindObject("MemoA")});
  DesignerRestrictions() |= drNoDelete;
  form->DeleteSelected();
  DesignerRestrictions() = kDesignRunRestrictions;
  EXPECT_EQ(form->UndoCount(), steps);
  EXPECT_EQ(Names(), (std::vector<std::string>{"MemoA", "Kept"}));
}

TEST_F(DesignerUndo, UndoOnAnotherPageWaits) {
  TvrMemoView* a = Memo("MemoA", 10, 10, 40, 20);
  report->Pages.Add();
  Open();
  Select({a});
  form->DeleteSelected();
  form->SetCurPage(1);
  form->UndoBClick();
  EXPECT_EQ(form->UndoCount(), 1);
  EXPECT_EQ(page->ObjectList.Count(), 0);
  form->SetCurPage(0);
  form->UndoBClick();
  EXPECT_EQ(Names(), (std::vector<std::string>{"MemoA"}));
}

TEST_F(DesignerUndo, DisabledUndoOnlyMarksModified) {
  TvrMemoView* a = Memo("MemoA", 10, 10, 40, 20);
  Open();
  form->DisableUndo = true;
  Select({a});
  EXPECT_FALSE(form->IsModified());
  form->BeforeChange();
  EXPECT_TRUE(form->IsModified());
  EXPECT_EQ(form->UndoCount(), 0);
  EXPECT_FALSE(form->N46->isEnabled());
}

TEST_F(DesignerUndo, DeletingAChildBandClearsTheLink) {
  TvrBandView* data = Band("Data", btMasterData, 10, 20);
  TvrBandView* child = Band("Child1", btChild, 40, 20);
  data->ChildBand = "Child1";
  Open();
  Select({child});
  form->DeleteSelected();
  EXPECT_EQ(data->ChildBand, "");
}

TEST_F(DesignerUndo, ObjectsThatAreNeverRecorded) {
  TvrMemoView* a = Memo("MemoA", 10, 10, 40, 20);
  a->Flags |= kFlagNotRecorded;
  Open();
  Select({a});
  form->BeforeChange();
  EXPECT_EQ(form->UndoCount(), 0);
  EXPECT_TRUE(form->IsModified());
}

TEST_F(DesignerUndo, OrderStepsPutTheListBack) {
  Memo("A", 10, 10, 40, 20);
  Memo("B", 20, 20, 40, 20);
  Memo("C", 30, 30, 40, 20);
  Open();
  form->AddUndoAction(uaOrder);  // as bringing an object to the front does, before it moves
  TReportObjectList& list = page->ObjectList;
  TvrView* a = list[0];
  list.Delete(0);
  list.Add(a);
  EXPECT_EQ(Names(), (std::vector<std::string>{"B", "C", "A"}));
  form->UndoBClick();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
  form->RedoBClick();
  EXPECT_EQ(Names(), (std::vector<std::string>{"B", "C", "A"}));
}

TEST_F(DesignerUndo, ObjectsOfOneIdGetTheirOwnWhenThePageIsShown) {
  TvrMemoView* a = Memo("A", 10, 10, 40, 20);
  TvrMemoView* b = Memo("B", 20, 20, 40, 20);
  b->ObjectID = a->ObjectID;  // as a template may carry them
  Open();
  EXPECT_NE(a->ObjectID, b->ObjectID);
  form->AddUndoAction(uaOrder);
  page->ObjectList.SetItem(0, b);
  page->ObjectList.SetItem(1, a);
  form->UndoBClick();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(DesignerUndo, SelectAllTakesBands) {
  Memo("MemoA", 10, 10, 40, 20);
  Band("Data", btMasterData, 100, 20);
  Open();
  form->SelAllBClick();
  EXPECT_EQ(form->FSelectedCount, 2);
  EXPECT_TRUE(page->ObjectList[0]->Selected && page->ObjectList[1]->Selected);
}

}  // namespace
}  // namespace vr::testing
