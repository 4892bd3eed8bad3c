// The designer window and its object inspector: the rows a selection
// shows, edits applied under the restrictions, sizes in the display unit,
// renaming, the page's "Type", and the object editors behind the engine's
// editor registry.
#include <QApplication>
#include <QFontDatabase>
#include <QFontDialog>

#include "designer/window/DesignerWindowTexts.h"
#include "designer/tools/TInspForm.h"
#include "designer/tests/DesignerWindowTestStart.h"
#include "engine/DesignerHooks.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrPictureView.h"
#include "platform/ui/QtText.h"

namespace vr::testing {
namespace {

class InspectorLink : public TDesignerWindowTest {
 protected:
  void TearDown() override {
    DesignerEditorDialogs() = {};
    TDesignerWindowTest::TearDown();
  }

  TInspForm& Insp() { return *form->InspectorForm; }

  // The inspector's row of that name, or -1.
  int Row(const char* name) { return Insp().Props.IndexOf(name); }
  AnsiString Shown(const char* name) {
    const int i = Row(name);
    return i < 0 ? AnsiString("<none>") : Insp().Prop(i).Text;
  }
  // Types a value into a row and commits it, as Enter does.
  void Edit(const char* name, const char* text) {
    const int i = Row(name);
    ASSERT_GE(i, 0) << name;
    Insp().SetItemIndex(i);
    Insp().SetItemValue(text);
  }

  void Refill() {
    form->SelectionChanged();
    QApplication::processEvents();
  }
};

TEST_F(InspectorLink, NothingSelectedShowsThePage) {
  Open();
  EXPECT_EQ(Insp().ObjectName, "Page1");
  EXPECT_EQ(Insp().CurrentObject, page);
  EXPECT_GE(Row("LeftMargin"), 0);
  EXPECT_LT(Row("Name"), 0);
  // The rows are sorted by name.
  for (int i = 1; i < Insp().Props.Count(); ++i)
    EXPECT_LT(CompareText(Insp().Props[i - 1], Insp().Props[i]), 0) << Insp().Props[i];
}

TEST_F(InspectorLink, TwoTextObjectsShowWhatTheyShare) {
  TvrMemoView* a = Memo("Memo1", 10, 40, 80, 20);
  TvrMemoView* b = Memo("Memo2", 30, 40, 80, 20);
  Open();
  Select({a});
  Refill();
  EXPECT_EQ(Insp().ObjectName, "Memo1");
  EXPECT_EQ(Shown("Name"), "Memo1");
  EXPECT_EQ(Shown("Left"), "10");
  EXPECT_EQ(Shown("Memo"), "(Memo)");

  Select({a, b});
  Refill();
  EXPECT_EQ(Insp().ObjectName, "");
  EXPECT_EQ(Insp().CurrentObject, nullptr);
  EXPECT_EQ(Shown("Left"), "") << "they differ";
  EXPECT_EQ(Shown("Top"), "40");
  EXPECT_EQ(Shown("Width"), "80");
  for (const char* single : {"Name", "Memo", "Tag"}) EXPECT_LT(Row(single), 0) << single;
  EXPECT_GE(Row("Font"), 0);

  // A band has no frame: a text object with a band shows none of the
  // frame's rows.
  TvrBandView* band = Band("Band1", btMasterData, 100, 40);
  Select({a, band});
  Refill();
  EXPECT_LT(Row("FrameColor"), 0);
  EXPECT_GE(Row("Top"), 0);
}

TEST_F(InspectorLink, LeftMovesOnlyTheObjectsThatMayMove) {
  TvrMemoView* a = Memo("Memo1", 10, 40, 80, 20);
  TvrMemoView* b = Memo("Memo2", 30, 80, 80, 20);
  b->Restrictions = vrNoMove;
  Open();
  Select({a, b});
  Refill();
  const int steps = form->UndoCount();
  Edit("Left", "50");
  EXPECT_EQ(a->Left, 50);
  EXPECT_EQ(b->Left, 30);
  EXPECT_EQ(form->UndoCount(), steps + 1);
  EXPECT_TRUE(form->IsModified());
  // The designer's own restriction stops them all.
  DesignerRestrictions() |= drNoMove;
  Edit("Left", "70");
  EXPECT_EQ(a->Left, 50);
  // Resizing follows its own bits.
  DesignerRestrictions() = kDesignRunRestrictions;
  a->Restrictions = vrNoResize;
  Edit("Width", "120");
  EXPECT_EQ(a->Width, 80);
  EXPECT_EQ(b->Width, 120);
}

TEST_F(InspectorLink, SizesInTheDisplayUnit) {
  TvrMemoView* a = Memo("Memo1", 36, 40, 72, 20);
  Open();
  Select({a});
  struct TCase {
    int Units;
    const char* Typed;
    int Stored;
    const char* ShownLeft;
  } cases[] = {{kUnitsMillimetres, "10", 36, "10.00"}, {kUnitsPixels, "10", 10, "36"},
               {kUnitsInches, "1", 91, "0.39"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    a->Left = 36;
    form->SetUnits(c.Units);
    Refill();
    EXPECT_EQ(Shown("Left"), c.ShownLeft);
    Edit("Width", c.Typed);
    EXPECT_EQ(a->Width, c.Stored);
  }
}

TEST_F(InspectorLink, RenamingIgnoresAClashAndCarriesChildLinks) {
  TvrBandView* parent = Band("Band1", btMasterData, 40, 30);
  TvrBandView* child = Band("Band2", btChild, 100, 30);
  parent->ChildBand = "Band2";
  Memo("Memo1", 10, 200, 80, 20);
  Open();
  Select({child});
  Refill();
  Edit("Name", "Memo1");
  EXPECT_EQ(child->Name, "Band2") << "the name is taken";
  EXPECT_EQ(Shown("Name"), "Band2");
  EXPECT_EQ(parent->ChildBand, "Band2");
  Edit("Name", "Footnote");
  EXPECT_EQ(child->Name, "Footnote");
  EXPECT_EQ(parent->ChildBand, "Footnote");
  EXPECT_EQ(Shown("Name"), "Footnote");
}

// The page's "Type" is not one of its listed rows; a row of that name
// still reaches the page, as a script or an add-in's record may give it.
TEST_F(InspectorLink, PageTypeAsksAndEmptiesTheHistories) {
  TvrMemoView* a = Memo("Memo1", 10, 40, 80, 20);
  Open();
  Select({a});
  form->BeforeChange();
  form->BeforeChange();
  form->UndoBClick();
  ASSERT_EQ(form->UndoCount(), 1);
  ASSERT_EQ(form->RedoCount(), 1);
  form->UnselectAll();
  auto typeRow = [&] {
    Refill();
    Insp().AddProperty("Type", Variant(0), 0, {}, Variant(), nullptr, ptInteger);
    Insp().ItemsChanged();
  };

  typeRow();
  asked->Answers.push_back({IDNO, {}});
  Edit("Type", "1");
  ASSERT_FALSE(asked->Asked.empty());
  EXPECT_EQ(asked->Asked.back().Text, LoadLocaleStr(kTextDeletesPageObjects));
  EXPECT_EQ(asked->Asked.back().Caption, LoadLocaleStr(kTextWarning));
  EXPECT_EQ(page->PageType, ptReportPage);
  EXPECT_EQ(page->Count(), 1);
  EXPECT_EQ(form->UndoCount(), 1);
  EXPECT_EQ(form->RedoCount(), 1);

  typeRow();
  asked->Answers.push_back({IDYES, {}});
  Edit("Type", "1");
  EXPECT_EQ(page->PageType, ptDialogPage);
  EXPECT_EQ(page->Count(), 0);
  EXPECT_EQ(form->UndoCount(), 0);
  EXPECT_EQ(form->RedoCount(), 0);
  EXPECT_NE(form->DialogForm, nullptr);
  EXPECT_TRUE(form->IsModified());
  form->UndoBClick();  // nothing to undo: no report object comes back onto the dialog page
  EXPECT_EQ(page->Count(), 0);
}

TEST_F(InspectorLink, PageSizeInMillimetres) {
  Open();
  form->SetUnits(kUnitsMillimetres);
  Refill();
  Edit("LeftMargin", "10");
  EXPECT_EQ(page->pgMargins.Left, 36);
  EXPECT_TRUE(form->IsModified());
  EXPECT_EQ(Shown("LeftMargin"), "10.00") << "the rows stay and show the new value";
}

TEST_F(InspectorLink, ObjectListGivesObjectsThenThePage) {
  Memo("Memo1", 10, 40, 80, 20);
  Band("Band1", btMasterData, 100, 40);
  Open();
  TStringList items;
  form->GetInspectorObjects(items);
  // In the page's list order (the bands lie first once the page shows).
  ASSERT_EQ(items.Count(), 3);
  EXPECT_EQ(items[0], page->ObjectList[0]->Name);
  EXPECT_EQ(items[1], page->ObjectList[1]->Name);
  EXPECT_EQ(items[2], "Page1");
}

// The restrictions dialog's OK is an undo step of its own and marks the
// report changed; every selected object takes the word.
TEST_F(InspectorLink, RestrictionsAreAStepAndAChange) {
  TvrMemoView* a = Memo("Memo1", 10, 40, 80, 20);
  TvrMemoView* b = Memo("Memo2", 10, 80, 80, 20);
  TvrMemoView* c = Memo("Memo3", 10, 120, 80, 20);
  a->Restrictions = vrNoDelete;
  uint16_t shown = 0;
  DesignerEditorDialogs().Restrictions = [&](uint16_t& word) {
    shown = word;
    word = vrNoMove | vrNoResize;
    return true;
  };
  Open();
  Select({a, b});
  const int steps = form->UndoCount();
  Editor<TvrEditorId::Restrictions>()(a);
  EXPECT_EQ(shown, vrNoDelete);
  EXPECT_EQ(a->Restrictions, vrNoMove | vrNoResize);
  EXPECT_EQ(b->Restrictions, vrNoMove | vrNoResize);
  EXPECT_EQ(c->Restrictions, 0);
  EXPECT_EQ(form->UndoCount(), steps + 1);
  EXPECT_TRUE(form->IsModified());
  form->UndoBClick();
  TvrView* back = page->FindObject("Memo1");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Restrictions, vrNoDelete);

  // Cancel changes nothing and records nothing.
  DesignerEditorDialogs().Restrictions = [](uint16_t& word) {
    word = 127;
    return false;
  };
  const int before = form->UndoCount();
  Editor<TvrEditorId::Restrictions>()(nullptr);
  EXPECT_EQ(form->UndoCount(), before);
}

TEST_F(InspectorLink, ReportLinkGoesToTheSelectedTextObjects) {
  TvrMemoView* a = Memo("Memo1", 10, 40, 80, 20);
  TvrPictureView* pic = Picture("Picture1", 100, 40);
  TvrMemoView* b = Memo("Memo2", 10, 80, 80, 20);
  DesignerEditorDialogs().ReportLink = [](TOstraReportLink& link) {
    link.Enabled = 1;
    link.Kind = lkReport;
    link.Target = "Detail";
    return true;
  };
  Open();
  Select({a, pic, b});
  Editor<TvrEditorId::ReportLink>()(b);
  EXPECT_EQ(a->ReportLink.Target, "Detail");
  EXPECT_EQ(b->ReportLink.Target, "Detail");
  EXPECT_EQ(b->ReportLink.Kind, lkReport);
  EXPECT_TRUE(form->IsModified());
  form->UndoBClick();
  auto* back = dynamic_cast<TvrMemoView*>(page->FindObject("Memo1"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->ReportLink.Enabled, 0);
}

// The window's editors follow the restrictions: none opens while editing is
// forbidden for the window or for the object's contents; a hook whose
// dialog has not joined does nothing.
TEST_F(InspectorLink, EditorsFollowTheRestrictions) {
  TvrMemoView* a = Memo("Memo1", 10, 40, 80, 20);
  int tags = 0;
  DesignerEditorDialogs().Tag = [&](TvrView* v) {
    EXPECT_EQ(v, a);
    ++tags;
  };
  Open();
  Select({a});
  struct TCase {
    uint16_t Designer, Object;
    int Opened;
  } cases[] = {{kDesignRunRestrictions, 0, 1},
               {kDesignRunRestrictions | drNoEditObjects, 0, 0},
               {kDesignRunRestrictions, vrNoContentsEdit, 0}};
  for (const TCase& c : cases) {
    DesignerRestrictions() = c.Designer;
    a->Restrictions = c.Object;
    tags = 0;
    Editor<TvrEditorId::Tag>()(a);
    EXPECT_EQ(tags, c.Opened) << c.Designer << " " << c.Object;
  }
  DesignerRestrictions() = kDesignRunRestrictions;
  a->Restrictions = 0;
  DesignerEditorDialogs().Tag = nullptr;
  Editor<TvrEditorId::Tag>()(a);  // a missing editor: nothing happens
  EXPECT_EQ(form->UndoCount(), 0);
}

TEST_F(InspectorLink, EditingABandOpensItsKindsEditor) {
  TvrBandView* data = Band("Data", btMasterData, 40, 30);
  TvrBandView* group = Band("Group", btGroupHeader, 100, 30);
  TvrBandView* header = Band("Header", btPageHeader, 160, 30);
  std::vector<AnsiString> opened;
  DesignerEditorDialogs().Band = [&](TvrView* v) { opened.push_back("band " + v->Name); };
  DesignerEditorDialogs().Group = [&](TvrView* v) { opened.push_back("group " + v->Name); };
  DesignerEditorDialogs().CrossBand = [&](TvrView* v) { opened.push_back("cross " + v->Name); };
  Open();
  for (TvrBandView* b : {data, group, header}) {
    Select({b});
    form->EditSelectedObject();
  }
  EXPECT_EQ(opened, (std::vector<AnsiString>{"band Data", "group Group"}));
  // The data band's "DataSource" ellipsis reaches the same editor.
  opened.clear();
  Select({data});
  Editor<TvrEditorId::DataSource>()(data);
  EXPECT_EQ(opened, (std::vector<AnsiString>{"band Data"}));
  // So does the group header's "Condition" row, which stays a text too.
  opened.clear();
  Select({group});
  group->ClearProperties();
  group->ListProperties();
  TvrPropRec* condition = group->FindProperty("Condition");
  ASSERT_TRUE(condition);
  EXPECT_TRUE(condition->PropType & ptString);
  ASSERT_TRUE(condition->Editor);
  condition->Editor();
  EXPECT_EQ(opened, (std::vector<AnsiString>{"group Group"}));
}

// The font dialog starts from the last selected text object; what it
// changes goes to every selected text object that may change, and the
// character set the objects had stays.
TEST_F(InspectorLink, FontDialogKeepsTheCharacterSet) {
  TvrMemoView* a = Memo("Memo1", 10, 40, 80, 20);
  TvrMemoView* locked = Memo("Memo3", 10, 120, 80, 20);
  TvrMemoView* b = Memo("Memo2", 10, 80, 80, 20);
  // A face the font dialog offers in bold.
  const QString family = BoldFontFamily();
  ASSERT_FALSE(family.isEmpty());
  for (TvrMemoView* m : {a, b, locked}) {
    m->Font.Name = FromQString(family);
    m->Font.Size = 10;
    m->Font.Charset = 134;
  }
  b->Font.Size = 14;
  locked->Restrictions = vrNoModify;
  Open();
  Select({a, locked, b});
  WhenShown<QFontDialog>([](QFontDialog& d) {
    const QFont start = d.currentFont();
    EXPECT_EQ(start.pointSize(), 14) << "starts from the last selected object";
    d.setCurrentFont(QFontDatabase::font(start.family(), "Bold", 14));
    d.accept();
  });
  form->C2DblClick();
  EXPECT_TRUE(a->Font.Style & fsBold);
  EXPECT_TRUE(b->Font.Style & fsBold);
  EXPECT_FALSE(locked->Font.Style & fsBold);
  EXPECT_EQ(a->Font.Size, 10) << "the size was not changed in the dialog";
  EXPECT_EQ(a->Font.Charset, 134);
  EXPECT_EQ(b->Font.Charset, 134);
  EXPECT_EQ(form->UndoCount(), 1);
}

}  // namespace
}  // namespace vr::testing
