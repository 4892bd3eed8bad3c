// What the design area's and the builder's tests share: an SQLite database
// of the test's own reached through a real connection object, the builder's
// table tools over it in the globals, the table list filled from the
// connection's schema cache, and a design area with its row lists.
#pragma once

#include <unistd.h>

#include <QtGui/QDropEvent>
#include <QtWidgets/QApplication>
#include <filesystem>
#include <memory>

#include "design-forms/DesignFormsLibrary.h"
#include "design-forms/builder/TOstraDataBaseToolsSQLDesigner.h"
#include "design-forms/builder/TOstraQBArea.h"
#include "design-forms/builder/TOstraSQL.h"
#include "design-forms/builder/TOstraSchemaCache.h"
#include "design-forms/tests/DesignFormsTestStart.h"
#include "foundation/TOstraDataBase.h"
#include "foundation/TVessaFormBaseVarGlobals.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/QtText.h"
#include "platform/rtl/tests/ScratchFolder.h"

namespace vr::testing {

// Tables: orders (id, cid, total, day), customers (id, name, 名称), and a
// table whose name holds a blank.
inline void MakeSalesTables(TOstraDataBase& db) {
  db.Execute("CREATE TABLE orders (id INTEGER, cid INTEGER, total REAL, day TEXT)");
  db.Execute("CREATE TABLE customers (id INTEGER, name TEXT, \"\xc3\xfb\xb3\xc6\" TEXT)");
  db.Execute("CREATE TABLE \"order lines\" (oid INTEGER, qty INTEGER)");
  db.Execute("INSERT INTO customers VALUES (1, 'Ann', '\xd5\xc5\xc8\xfd'), (2, 'Bob', '\xc0\xee\xcb\xc4')");
  db.Execute("INSERT INTO orders VALUES (10, 1, 50, 'mon'), (11, 1, 150, 'tue'), (12, 2, 70, 'mon')");
}

class QueryAreaTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartDesignFormsApp(); }
  void SetUp() override {
    folder_ = MakeScratchFolder("qbarea");
    ASSERT_FALSE(folder_.empty());
    db_ = std::make_unique<TOstraDataBase>();
    db_->SetConnectionString("Driver=SQLite3;Database=" + folder_ + "/sales.db");
    MakeSalesTables(*db_);
    tools_.Connection = db_.get();
    globals_.DesignerOptions = &options_;
    globals_.DataBaseTools = &tools_;
    savedGlobals_ = DesignFormsLibrary().Globals;
    DesignFormsLibrary().Globals = &globals_;
    area_ = std::make_unique<TOstraQBArea>();
    area_->resize(640, 420);
    tableList_ = std::make_unique<TOstraQBTableList>();
    TStringList names;
    LoadTableNames(*db_, names, false);
    for (int i = 0; i < names.Count(); ++i) tableList_->addItem(ToQString(names[i]));
    area_->TableList = tableList_.get();
    area_->SchemaRows = &db_->TableCache;
    area_->Rows = &rows_;
  }
  void TearDown() override {
    area_.reset();
    tableList_.reset();
    DesignFormsLibrary().Globals = savedGlobals_;
    db_.reset();
    std::filesystem::remove_all(folder_);
  }

  // Drops the table list's row of that name on the area's canvas.
  TOstraQBTable* DropTable(const char* name, QPoint at) {
    auto items = tableList_->findItems(QString::fromUtf8(name), Qt::MatchExactly);
    EXPECT_EQ(items.size(), 1) << name;
    if (items.isEmpty()) return nullptr;
    QMimeData data;
    data.setData(kTableDragType, QByteArray::number(tableList_->row(items.first())));
    const size_t before = area_->Tables().size();
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The widget's own handling (the application delivers drops only from a
    // drag of the platform's).
    static_cast<QObject*>(area_->Canvas())->event(&drop);
    return area_->Tables().size() > before ? area_->Tables().back() : nullptr;
  }
  // Drags sourceRow of source onto the point y of target's column list.
  void DragColumn(TOstraQBTable* source, int sourceRow, TOstraQBTable* target, int y) {
    source->Columns->setCurrentRow(sourceRow);
    QMimeData data;
    data.setData(kColumnDragType, QByteArray::number(reinterpret_cast<quintptr>(source)));
    QDropEvent drop(QPointF(20, y), Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    target->Columns->dropEvent(&drop);
  }
  static int RowY(int row) { return row * kColumnRowHeight + kColumnRowHeight / 2; }
  void Check(TOstraQBTable* t, const char* column, bool on = true) {
    int r = t->FindColumn(column);
    ASSERT_GE(r, 0) << column;
    t->Columns->SetChecked(r, on);
  }
  std::string Sql() { return BuildSqlText(area_->Snapshot(false), {}); }

  std::string folder_;
  std::unique_ptr<TOstraDataBase> db_;
  TOstraDataBaseToolsSQLDesigner tools_;
  TDesignerBaseGlobals options_;
  TVessaFormBaseVarGlobals globals_;
  TVessaFormBaseVarGlobals* savedGlobals_ = nullptr;
  TQueryRows rows_;
  std::unique_ptr<TOstraQBTableList> tableList_;
  std::unique_ptr<TOstraQBArea> area_;
};

}  // namespace vr::testing
