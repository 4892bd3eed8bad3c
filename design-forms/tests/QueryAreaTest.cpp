// The design area over a real SQLite connection: placing tables, joins by
// dragging a column onto a column, the lines' layout and hit bands, their
// menu and options, alias changes, closing windows, and a design placed
// again from its stream.
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "design-forms/builder/TFSQLLinkOptions.h"
#include "design-forms/builder/TQueryDesignStream.h"
#include "design-forms/builder/TqoCaptionBarButtons.h"
#include "design-forms/tests/QueryAreaFixture.h"
#include "platform/rtl/Base64.h"

namespace vr {
namespace {

using testing::QueryAreaTest;
using testing::TScriptedAnswers;

TEST_F(QueryAreaTest, TwoTablesJoinedByDraggingAColumnGiveTheirStatement) {
  TOstraQBTable* o = DropTable("orders", {20, 30});
  TOstraQBTable* c = DropTable("customers", {260, 90});
  ASSERT_TRUE(o && c);
  EXPECT_EQ(o->TableAlias, "o" "rders");
  EXPECT_EQ(o->pos(), QPoint(20, 30));
  EXPECT_EQ(o->height(), 5 * 16 + 30);
  // "*" first, then the columns sorted without regard to case.
  std::vector<AnsiString> columns;
  for (int r = 0; r < o->Columns->count(); ++r) columns.push_back(o->Columns->RowText(r));
  EXPECT_EQ(columns, (std::vector<AnsiString>{"*", "cid", "day", "id", "total"}));
  DragColumn(o, o->FindColumn("cid"), c, RowY(c->FindColumn("id")));
  ASSERT_EQ(area_->Links().size(), 1u);
  const TOstraQBLink& l = *area_->Links()[0];
  EXPECT_EQ(l.Table1, o);
  EXPECT_EQ(l.FieldName1, "cid");
  EXPECT_EQ(l.Table2, c);
  EXPECT_EQ(l.FieldName2, "id");
  EXPECT_EQ(std::tie(l.LinkOperator, l.LinkType, l.OuterSide), std::make_tuple(0, 0, 0));
  EXPECT_TRUE(o->Columns->item(o->FindColumn("cid"))->font().bold());
  EXPECT_FALSE(o->Columns->item(o->FindColumn("id"))->font().bold());
  Check(o, "id");
  Check(c, "name");
  Check(c, "\xc3\xfb\xb3\xc6");
  EXPECT_EQ(Sql(),
            "SELECT orders.id\r\n"
            "     , customers.name\r\n"
            "     , customers.\xc3\xfb\xb3\xc6\r\n"
            "FROM orders orders\r\n"
            "     , customers customers\r\n"
            " WHERE  orders.cid=customers.id\r\n");
  // Unchecking removes the field row again.
  Check(c, "name", false);
  ASSERT_EQ(rows_.Fields.size(), 2u);
  EXPECT_EQ(rows_.Fields[1].Source, "customers.\xc3\xfb\xb3\xc6");
  area_->Canvas()->resize(560, 260);
  std::string path = testing::Snapshot(*area_, "design-area-two-tables");
  // The statement runs on the database.
  TStringList unused;
  EXPECT_NO_THROW(db_->Execute(Sql()));
}

TEST_F(QueryAreaTest, CheckingTheStarSelectsTheWholeTable) {
  TOstraQBTable* o = DropTable("orders", {0, 0});
  ASSERT_TRUE(o);
  Check(o, "*");
  ASSERT_EQ(rows_.Fields.size(), 1u);
  EXPECT_EQ(rows_.Fields[0].Name, "*");
  EXPECT_EQ(rows_.Fields[0].Source, "orders.*");
  EXPECT_EQ(Sql(), "SELECT orders.*\r\nFROM orders orders\r\n");
  // A second check of the same source adds nothing.
  area_->AddFieldRow("orders", "*");
  EXPECT_EQ(rows_.Fields.size(), 1u);
}

TEST_F(QueryAreaTest, PlacingATableTwiceAsksForAnotherAlias) {
  TScriptedAnswers ui;
  ASSERT_TRUE(DropTable("orders", {0, 0}));
  // Cancel places nothing.
  ui.Add(IDCANCEL);
  EXPECT_EQ(DropTable("orders", {10, 10}), nullptr);
  // An alias that exists keeps asking; an empty one places nothing.
  ui.Add(IDOK, "orders");
  ui.Add(IDOK, "");
  EXPECT_EQ(DropTable("orders", {10, 10}), nullptr);
  ui.Add(IDOK, "orders");
  ui.Add(IDOK, "o2");
  TOstraQBTable* second = DropTable("orders", {10, 10});
  ASSERT_TRUE(second);
  EXPECT_EQ(second->TableAlias, "o2");
  ASSERT_EQ(ui.service->Asked.size(), 5u);
  for (const TUiQuestion& q : ui.service->Asked) {
    EXPECT_EQ(q.Kind, "input");
    EXPECT_EQ(q.Text, Utf8ToCp936("表已经存在，请输入表别名："));
  }
  EXPECT_EQ(area_->Tables().size(), 2u);
}

TEST_F(QueryAreaTest, JoinsByDropPositionSameWindowAndDuplicates) {
  TScriptedAnswers ui;
  TOstraQBTable* o = DropTable("orders", {0, 0});
  TOstraQBTable* c = DropTable("customers", {300, 0});
  ASSERT_TRUE(o && c);
  // Below the last row of an unscrolled list: the last column.
  DragColumn(o, 1, c, c->Columns->height() - 2);
  ASSERT_EQ(area_->Links().size(), 1u);
  EXPECT_EQ(area_->Links()[0]->FieldIndex2, c->Columns->count() - 1);
  // Onto the same window: nothing.
  DragColumn(o, 1, o, RowY(2));
  EXPECT_EQ(area_->Links().size(), 1u);
  EXPECT_TRUE(ui.service->Asked.empty());
  // The same two rows again, in either direction: refused with the message.
  DragColumn(o, 1, c, RowY(c->Columns->count() - 1));
  DragColumn(c, c->Columns->count() - 1, o, RowY(1));
  EXPECT_EQ(area_->Links().size(), 1u);
  ASSERT_EQ(ui.service->Asked.size(), 2u);
  EXPECT_EQ(ui.service->Asked[0].Text, Utf8ToCp936("这个关联关系已经存在！"));
  // A row outside a list makes nothing, silently.
  EXPECT_EQ(area_->CreateLink(o, c, 99, 1), nullptr);
  EXPECT_EQ(area_->CreateLink(o, c, 1, -1), nullptr);
  EXPECT_EQ(area_->CreateLink(o, nullptr, 1, 1), nullptr);
  EXPECT_EQ(ui.service->Asked.size(), 2u);
}

// The layout of a line between row 1 of window A and row r of window B,
// for B placed at several points.
TEST_F(QueryAreaTest, LinesAreLaidOutAndHitInsideTheirBandOnly) {
  struct Case {
    QPoint B;
    int RowB;
    int Horizontal, Vertical;
  } cases[] = {
      {{400, 100}, 3, 1, 1},  // B right and lower: falling
      {{400, 0}, 1, 1, 2},    // B right, same row height: P2 not below P1
      {{0, 100}, 3, 4, 1},    // B left of A
      {{0, 0}, 1, 4, 2},
      {{260, 150}, 2, 2, 1},  // overlapping spans, B's right edge farther
      {{180, 150}, 2, 3, 1},  // B's right edge nearer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.B.x()) + "," + std::to_string(c.B.y()));
    area_->ClearDesign();
    tableList_->setCurrentRow(tableList_->row(tableList_->findItems("orders", Qt::MatchExactly).first()));
    TOstraQBTable* a = area_->AddTable(200, 40);
    tableList_->setCurrentRow(tableList_->row(tableList_->findItems("customers", Qt::MatchExactly).first()));
    TOstraQBTable* b = area_->AddTable(c.B.x(), c.B.y());
    ASSERT_TRUE(a && b);
    TOstraQBLink* l = area_->CreateLink(a, b, c.RowB, 1);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->HorizontalKind, c.Horizontal);
    EXPECT_EQ(l->VerticalKind, c.Vertical);
    // The ends sit on the rows' middles, 7 pixels inside the bounds.
    const int p1 = a->y() + a->Columns->y() + 1 * 16 + 8 + 1;
    const int p2 = b->y() + b->Columns->y() + c.RowB * 16 + 8 + 1;
    EXPECT_EQ(l->Bounds.top(), std::min(p1, p2) - 7);
    EXPECT_EQ(l->Bounds.top() + l->Bounds.height(), std::max(p1, p2) + 7);
    // The middle of the middle segment is inside the band, 9 pixels across
    // it is not; a press there opens the menu, elsewhere nothing.
    const QPoint m1 = l->Path.point(1) + l->Bounds.topLeft(), m2 = l->Path.point(2) + l->Bounds.topLeft();
    const QPoint mid = (m1 + m2) / 2;
    EXPECT_TRUE(l->Hit(mid));
    const double dx = m2.x() - m1.x(), dy = m2.y() - m1.y(), len = std::hypot(dx, dy);
    const QPoint off(static_cast<int>(std::lround(-dy / len * 9)), static_cast<int>(std::lround(dx / len * 9)));
    EXPECT_FALSE(l->Hit(mid + off));
    EXPECT_FALSE(l->Hit(mid - off));
    EXPECT_EQ(area_->LinkAt(mid), l);
    EXPECT_EQ(area_->LinkAt(mid + off), nullptr);
  }
}

TEST_F(QueryAreaTest, APressOnALineOpensItsMenu) {
  TOstraQBTable* o = DropTable("orders", {20, 20});
  TOstraQBTable* c = DropTable("customers", {300, 120});
  ASSERT_TRUE(o && c);
  TOstraQBLink* l = area_->CreateLink(o, c, 1, 2);
  ASSERT_TRUE(l);
  area_->show();
  const QPoint mid = (l->Path.point(1) + l->Path.point(2)) / 2 + l->Bounds.topLeft();
  QTest::mouseClick(area_->Canvas(), Qt::RightButton, Qt::NoModifier, mid + QPoint(0, 12));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  QTest::mouseClick(area_->Canvas(), Qt::LeftButton, Qt::NoModifier, mid);
  auto* menu = dynamic_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 4);
  EXPECT_EQ(FromQString(menu->actions()[0]->text()), "orders :: customers");
  menu->actions()[3]->trigger();  // "取消连接"
  menu->close();
  EXPECT_TRUE(area_->Links().empty());
}

TEST_F(QueryAreaTest, TheJoinOptionsDialogSetsTheLinesKind) {
  TOstraQBTable* o = DropTable("orders", {0, 0});
  TOstraQBTable* c = DropTable("customers", {300, 0});
  TOstraQBLink* l = area_->CreateLink(o, c, 1, 1);
  ASSERT_TRUE(l);
  // A type-0 line: the outer join unchecked, its four choices disabled;
  // checked, they come on with their earlier states.
  testing::WhenShown<TFSQLLinkOptions>([](TFSQLLinkOptions& d) {
    EXPECT_EQ(FromQString(d.txtTable1->text()), "orders.cid");
    EXPECT_EQ(FromQString(d.txtTable2->text()), "customers.id");
    EXPECT_EQ(d.LinkOpt->count(), 6);
    EXPECT_FALSE(d.UseOutCheck->isChecked());
    for (QRadioButton* r : {d.RadioLeft, d.RadioRight, d.RadioLinkType2, d.RadioLinkType3}) EXPECT_FALSE(r->isEnabled());
    EXPECT_TRUE(d.RadioLinkType3->isChecked());
    EXPECT_TRUE(d.RadioLeft->isChecked());
    d.UseOutCheck->setChecked(true);
    for (QRadioButton* r : {d.RadioLeft, d.RadioRight, d.RadioLinkType2, d.RadioLinkType3}) EXPECT_TRUE(r->isEnabled());
    d.RadioLinkType2->setChecked(true);
    d.RadioRight->setChecked(true);
    d.LinkOpt->setCurrentIndex(3);
    testing::Snapshot(d, "join-options-dialog");
    d.BitBtn1->click();
  });
  EXPECT_TRUE(area_->ShowLinkOptions(l));
  EXPECT_EQ(std::tie(l->LinkOperator, l->LinkType, l->OuterSide), std::make_tuple(3, 2, 2));
  EXPECT_EQ(Sql(), "FROM orders orders RIGHT OUTER JOIN customers customers ON orders.cid<=customers.id\r\n");
  // Opened again: SQL-92 right; unchecked on OK, an inner join with side 2.
  testing::WhenShown<TFSQLLinkOptions>([](TFSQLLinkOptions& d) {
    EXPECT_TRUE(d.UseOutCheck->isChecked());
    EXPECT_TRUE(d.RadioLinkType2->isChecked());
    EXPECT_TRUE(d.RadioRight->isChecked());
    EXPECT_EQ(d.LinkOpt->currentIndex(), 3);
    d.UseOutCheck->setChecked(false);
    d.BitBtn1->click();
  });
  EXPECT_TRUE(area_->ShowLinkOptions(l));
  EXPECT_EQ(std::tie(l->LinkType, l->OuterSide), std::make_tuple(0, 2));
  // Cancel changes nothing.
  testing::WhenShown<TFSQLLinkOptions>([](TFSQLLinkOptions& d) {
    d.UseOutCheck->setChecked(true);
    d.BitBtn2->click();
  });
  EXPECT_FALSE(area_->ShowLinkOptions(l));
  EXPECT_EQ(l->LinkType, 0);
}

TEST(AliasPrefix, OnlyWhereANameStarts) {
  const std::string trailA = "\x81\x41";  // 丄: its trail byte is "A"
  struct Case {
    std::string Text, Old, New, Expected;
  } cases[] = {
      {"a.x", "a", "ba", "ba.x"},
      {"a.x+a.y", "a", "ba", "ba.x+ba.y"},
      {"ta.x", "a", "b", "ta.x"},        // another window's alias that ends with a
      {"sum(a.x)+ta.y", "a", "b", "sum(b.x)+ta.y"},
      {"a.a.x", "a", "b", "b.a.x"},
      {"s.a.x", "a", "b", "s.a.x"},
      {"a_a.x a.x", "a", "b", "a_a.x b.x"},
      {"'" + trailA + ".x' A.x", "A", "B", "'" + trailA + ".x' B.x"},
      {"ab.x", "a", "b", "ab.x"},
      {"", "a", "b", ""},
      {"a.x", "", "b", "a.x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text + " " + c.Old + "->" + c.New);
    EXPECT_EQ(ReplaceAliasPrefix(c.Text, c.Old, c.New), c.Expected);
  }
  EXPECT_EQ(StripQualifiers("cat.dbo.orders"), "orders");
  EXPECT_EQ(StripQualifiers("dbo.orders"), "orders");
  EXPECT_EQ(StripQualifiers("a.b.c.d"), "c.d");
  EXPECT_EQ(StripQualifiers("orders"), "orders");
}

TEST_F(QueryAreaTest, RenamingAnAliasRewritesTheRowsThatReferToIt) {
  TScriptedAnswers ui;
  TOstraQBTable* a = DropTable("orders", {0, 0});  // alias orders
  ASSERT_TRUE(a);
  ui.Add(IDOK, "a");
  a->MenuChangeTableAClick();  // its own alias counts: asked at once
  EXPECT_EQ(a->TableAlias, "a");
  TOstraQBTable* ta = DropTable("orders", {300, 0});
  ASSERT_TRUE(ta);
  ui.Add(IDOK, "ta");
  ta->MenuChangeTableAClick();
  ASSERT_EQ(ta->TableAlias, "ta");
  Check(a, "id");
  Check(ta, "cid");
  rows_.Calcs.push_back({"a.total", "t", "SUM", "a.total+ta.total"});
  rows_.Groups = {"a.id", "ta.cid"};
  rows_.Sorts = {{"a.day", "x"}};
  rows_.Wheres = {{"a.total", ">", "ta.total", ""}};
  ui.service->Answers.clear();
  ui.service->Asked.clear();
  ui.Add(IDOK, "b");
  a->MenuChangeTableAClick();
  EXPECT_EQ(a->TableAlias, "b");
  EXPECT_EQ(FromQString(QString::fromStdString(a->CaptionBar->Caption)), "b");
  ASSERT_EQ(rows_.Fields.size(), 2u);
  EXPECT_EQ(rows_.Fields[0].Source, "b.id");
  EXPECT_EQ(rows_.Fields[0].Name, "id");  // output names stay
  EXPECT_EQ(rows_.Fields[1].Source, "ta.cid");  // another window's alias that ends with a
  EXPECT_EQ(rows_.Calcs[0].Column, "b.total");
  EXPECT_EQ(rows_.Calcs[0].Expression, "b.total+ta.total");
  EXPECT_EQ(rows_.Groups, (std::vector<AnsiString>{"b.id", "ta.cid"}));
  EXPECT_EQ(rows_.Sorts[0].Item, "b.day");
  EXPECT_EQ(rows_.Wheres[0].Field, "b.total");
  EXPECT_EQ(rows_.Wheres[0].Value, "ta.total");
  // Cancel leaves the alias.
  ui.Add(IDCANCEL);
  a->MenuChangeTableAClick();
  EXPECT_EQ(a->TableAlias, "b");
  // The table's information box.
  ui.service->Asked.clear();
  a->MenuTableHelpClick();
  ASSERT_EQ(ui.service->Asked.size(), 1u);
  EXPECT_EQ(ui.service->Asked[0].Text, Utf8ToCp936("-------表基本信息------\r\n表名称：orders\r\n表别名：b"));
}

TEST_F(QueryAreaTest, ClosingAWindowUnchecksItsPartnersColumnButKeepsThatFieldRow) {
  TOstraQBTable* o = DropTable("orders", {0, 0});
  TOstraQBTable* c = DropTable("customers", {300, 0});
  ASSERT_TRUE(o && c);
  Check(o, "cid");
  Check(o, "total");
  Check(c, "id");
  Check(c, "name");
  area_->CreateLink(o, c, c->FindColumn("id"), o->FindColumn("cid"));
  ASSERT_EQ(rows_.Fields.size(), 4u);
  // The close box of the orders window.
  QTest::mouseClick(o->CaptionBar, Qt::LeftButton, Qt::NoModifier, o->CaptionBar->CloseBoxRect().center() - o->CaptionBar->pos());
  QApplication::processEvents();
  ASSERT_EQ(area_->Tables().size(), 1u);
  EXPECT_TRUE(area_->Links().empty());
  EXPECT_FALSE(c->Columns->Checked(c->FindColumn("id")));
  EXPECT_TRUE(c->Columns->Checked(c->FindColumn("name")));
  std::vector<AnsiString> sources;
  for (const TQBFieldRow& f : rows_.Fields) sources.push_back(f.Source);
  EXPECT_EQ(sources, (std::vector<AnsiString>{"customers.id", "customers.name"}));
}

TEST_F(QueryAreaTest, ATableWindowRollsUpToItsTitleBar) {
  TOstraQBTable* o = DropTable("orders", {10, 10});
  ASSERT_TRUE(o);
  area_->show();
  TqoCaptionButton* roll = o->CaptionButtons->ButtonByIndex(0);
  ASSERT_EQ(roll->ButtonType(), TqoButtonTypes::btRoller);
  QTest::mouseClick(o->CaptionBar, Qt::LeftButton, Qt::NoModifier, roll->Rect().center() - o->CaptionBar->pos());
  EXPECT_EQ(o->height(), kCaptionHeight + kCaptionFrame);
  QTest::mouseClick(o->CaptionBar, Qt::LeftButton, Qt::NoModifier, roll->Rect().center() - o->CaptionBar->pos());
  EXPECT_EQ(o->height(), 110);
  // The other button drops the window's menu down.
  TqoCaptionButton* menu = o->CaptionButtons->ButtonByIndex(1);
  QTest::mouseClick(o->CaptionBar, Qt::LeftButton, Qt::NoModifier, menu->Rect().center() - o->CaptionBar->pos());
  EXPECT_EQ(QApplication::activePopupWidget(), o->FPopupMenu);
  o->FPopupMenu->close();
}

TEST_F(QueryAreaTest, AStoredDesignIsPlacedAgain) {
  // Version 35: links give rows; the next save names the columns.
  std::string bytes;
  auto i32 = [&](int32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
  auto str = [&](const std::string& s) {
    bytes += static_cast<char>(s.size());
    bytes += '\0';
    bytes += s;
    bytes += '\0';
  };
  i32(35);
  bytes += '\0';
  i32(3);
  str("ORDERS"), str("o"), i32(10), i32(20), i32(2), str("CID"), str("gone");
  str("customers"), str("c"), i32(40), i32(300), i32(1), str("name");
  str("vanished"), str("v"), i32(0), i32(0), i32(0);
  i32(2);
  str("o"), i32(1), str("c"), i32(1), i32(0), i32(3), i32(1);  // o.cid - c.id
  str("o"), i32(1), str("v"), i32(1), i32(0), i32(0), i32(0);  // v has no row 1
  i32(1), str("cid"), str("o.cid");
  for (int i = 0; i < 4; ++i) i32(0);
  TQueryDesign d;
  AnsiString error;
  ASSERT_TRUE(ReadQueryDesign(bytes, d, error)) << error;
  TScriptedAnswers ui;
  area_->ApplyDesign(d);
  ASSERT_EQ(area_->Tables().size(), 3u);
  TOstraQBTable* o = area_->Tables()[0];
  EXPECT_EQ(o->TableName, "orders");  // the schema cache's name
  EXPECT_EQ(o->pos(), QPoint(20, 10));
  EXPECT_TRUE(o->Columns->Checked(o->FindColumn("cid")));
  EXPECT_EQ(o->Columns->Loading, false);
  EXPECT_EQ(area_->Tables()[2]->Columns->count(), 1);  // a table that is gone: only "*"
  ASSERT_EQ(area_->Links().size(), 1u);
  EXPECT_EQ(area_->Links()[0]->FieldName2, "id");
  EXPECT_EQ(area_->Links()[0]->LinkType, 3);
  ASSERT_EQ(rows_.Fields.size(), 1u);  // the stored rows, not one per check
  std::string saved = WriteQueryDesign(area_->Snapshot(false));
  TQueryDesign back;
  ASSERT_TRUE(ReadQueryDesign(saved, back, error));
  ASSERT_EQ(back.Links.size(), 1u);
  EXPECT_EQ(back.Links[0].FieldName1, "cid");
  EXPECT_EQ(back.Links[0].FieldName2, "id");
  EXPECT_EQ(saved.substr(0, 4), std::string("\x24\0\0\0", 4));

  // The legacy text: orders at top 10, left 20, "*" unchecked, row 1 checked.
  std::string legacy = "[SQLControls]\r\n1,\r\n[Tables]\r\norders,o,10,20,0,1,\r\n[Links]\r\n[Fields]\r\n"
                       "[Calc Fields]\r\n[Groups]\r\n[Sorts]\r\n[Wheres]\r\n";
  ASSERT_TRUE(ReadStoredDesign(EncodeBase64(legacy), d, error)) << error;
  EXPECT_TRUE(d.Distinct);
  area_->ApplyDesign(d);
  ASSERT_EQ(area_->Tables().size(), 1u);
  o = area_->Tables()[0];
  EXPECT_EQ(o->TableAlias, "o");
  EXPECT_EQ(o->pos(), QPoint(20, 10));
  EXPECT_FALSE(o->Columns->Checked(0));
  EXPECT_TRUE(o->Columns->Checked(1));
  EXPECT_TRUE(rows_.Fields.empty());
}

}  // namespace
}  // namespace vr
