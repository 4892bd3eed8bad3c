// The design area of the SQL query builder: table windows that list a
// table's columns with check boxes, and join lines between a column row of
// one window and a column row of another.
//
//   TOstraQBArea    a scroll area; its canvas holds the table windows (child
//                   widgets) and paints the join lines beneath them
//   TOstraQBTable   a table window: a caption strip of ours with the
//                   roll-up and menu buttons, and its column list
//   TOstraQBLbx     the column check list ("*" in row 0, then the columns
//                   sorted without regard to case); its rows drag onto
//                   another window's rows (an in-process drag of our own
//                   type) to make a join
//   TOstraQBLink    a join line: a painted path with a hit band along its
//                   middle segment; a press inside the band opens its menu,
//                   a press elsewhere goes to what lies beneath
//   TOstraQBTableList  the builder's table list, whose rows drag onto the
//                   area (a private type as well) to place a table
//
// Ownership: the area owns its table windows (Qt children of the canvas)
// and its join lines (in its own list). Every walk over them (SQL text,
// design stream, layout) goes in the order in which they were made.
//
// What the area needs of the builder: the table list and its schema-cache
// rows, the globals' database-tools object for column names, and the row
// lists (TQueryRows) that column checks and alias changes edit; RowsChanged
// tells the builder that they changed.
#pragma once

#include <QtCore/QMimeData>
#include <QtWidgets/QFrame>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollArea>
#include <functional>
#include <memory>
#include <vector>

#include "design-forms/builder/TOstraSchemaCache.h"
#include "design-forms/builder/TQueryDesign.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TOstraQBArea;
class TOstraQBTable;
class TqoCaptionBar;
class TqoCaptionBarButtons;

// The drag types: a column row of a table window, a row of the table list.
inline constexpr const char* kColumnDragType = "application/x-vessa-qb-column";
inline constexpr const char* kTableDragType = "application/x-vessa-qb-table";
inline constexpr int kColumnRowHeight = 16;
inline constexpr int kTableWindowWidth = 150;   // at least; more for a long alias
inline constexpr int kVisibleColumnRows = 5;    // a new window shows five rows
inline constexpr int kTableWindowExtra = 30;    // ...plus its caption and frame
inline constexpr int kLinkOverhang = 15;        // a line's run past a window's edge
inline constexpr int kLinkRise = 7;             // its ends' distance from its bounds
inline constexpr int kLinkHitReach = 5;         // the hit band's reach either side
inline constexpr int kNarrowLinkWidth = 28;
inline constexpr int kLinkExistsText = 1663;
inline constexpr int kTableInfoText = 1658;     // 1658 to 1660: the table's information box

class TOstraQBLbx : public QListWidget {
 public:
  TOstraQBLbx(TOstraQBTable* table, QWidget* parent);
  TOstraQBTable* Table;
  // While set, check changes leave the field rows alone.
  bool Loading = false;
  bool Checked(int row) const;
  void SetChecked(int row, bool on);
  AnsiString RowText(int row) const;
  int TopRow() const;
  // The row a drop at y (list coordinates) lands on, as the join rule says:
  // y div the row height, clamped to the last row, plus the top row.
  int DropRow(int y) const;
  // Shows linked rows in bold.
  void UpdateLinkedRows();
  // A drop on the list (public: the drop's handler, for callers that hold
  // a drop event of their own).
  void dropEvent(QDropEvent* e) override;

 protected:
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
  QStringList mimeTypes() const override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;

 private:
  bool Accepts(const QMimeData* m) const;
};

class TOstraQBTable : public QFrame {
 public:
  TOstraQBTable(TOstraQBArea* area, QWidget* parent);
  ~TOstraQBTable() override;
  TOstraQBArea* Area;
  AnsiString TableName;   // as written in FROM; also the window's hint
  AnsiString TableAlias;  // the caption
  TOstraQBLbx* Columns;
  TqoCaptionBar* CaptionBar;
  std::unique_ptr<TqoCaptionBarButtons> CaptionButtons;  // roll-up, and the menu
  QMenu* FPopupMenu;
  QAction* MenuChangeTableA;
  QAction* MenuTableHelp;

  // The caption (the alias); the window is widened as far as the caption
  // and its title-bar buttons need.
  void SetCaption(const AnsiString& caption);
  // "改变表别名": asks for a new alias and rewrites the rows' references.
  void MenuChangeTableAClick();
  // "关于...": the table's name and alias in an information box.
  void MenuTableHelpClick();
  // The close box: the area removes the window's links and frees it.
  void CloseClick();
  // The row of the first column whose text equals text without regard to
  // case; -1 when none.
  int FindColumn(const AnsiString& text) const;
  // Places the caption strip and the column list for the window's size
  // (also while the window is hidden, when no resize event comes).
  void PlaceChildren();

 protected:
  void resizeEvent(QResizeEvent*) override;
  void moveEvent(QMoveEvent*) override;
};

class TOstraQBLink {
 public:
  TOstraQBTable* Table1 = nullptr;  // the drag source
  TOstraQBTable* Table2 = nullptr;
  int FieldIndex1 = 0, FieldIndex2 = 0;
  AnsiString FieldName1, FieldName2;
  int32_t LinkOperator = 0;
  int32_t LinkType = kInnerJoin;
  int32_t OuterSide = 0;
  // Layout: horizontal kind 1 to 4, vertical kind 1 or 2; the bounds in
  // canvas coordinates; the four points of the path and the hit band, both
  // relative to the bounds.
  uint8_t HorizontalKind = 0, VerticalKind = 0;
  QRect Bounds;
  QPolygon Path;
  QPolygon HitBand;
  bool SameWindow() const { return Table1 == Table2; }
  // Whether a canvas point lies inside the hit band.
  bool Hit(const QPoint& p) const;
  AnsiString MenuTitle() const;
};

class TOstraQBTableList : public QListWidget {
 public:
  explicit TOstraQBTableList(QWidget* parent = nullptr);
  // A row of height 16: the table icon, then the name.
  void AddTableName(const QString& name);

 protected:
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
  QStringList mimeTypes() const override;
};

class TOstraQBCanvas;

class TOstraQBArea : public QScrollArea {
 public:
  explicit TOstraQBArea(QWidget* parent = nullptr);
  ~TOstraQBArea() override;

  // What the area uses of the builder (none owned).
  TOstraQBTableList* TableList = nullptr;
  const TOstraTableObject* SchemaRows = nullptr;  // the connection's table cache, row i of TableList
  TQueryRows* Rows = nullptr;
  std::function<void()> RowsChanged;

  QWidget* Canvas() const;
  const std::vector<TOstraQBTable*>& Tables() const { return tables_; }
  const std::vector<std::unique_ptr<TOstraQBLink>>& Links() const { return links_; }

  // Places a table window for the table list's selected row at x, y
  // (canvas coordinates); none when the user cancels the alias question.
  TOstraQBTable* AddTable(int x, int y);
  // A new table window of the area (not yet initialised).
  TOstraQBTable* NewTable();
  // Sets the window's name, alias, columns (from the globals' tools object,
  // "*" first), place, height and caption, and shows it.
  void InitTable(TOstraQBTable* window, const AnsiString& name, const AnsiString& alias, int top, int left);
  // Makes a join line from sourceRow of source to targetRow of target; none
  // when a window or a row is missing, or (with the message "这个关联关系已经
  // 存在！") when the same two rows are joined already.
  TOstraQBLink* CreateLink(TOstraQBTable* source, TOstraQBTable* target, int targetRow, int sourceRow);
  TOstraQBTable* FindTable(const AnsiString& alias) const;
  bool LinkExists(const TOstraQBLink& line) const;
  bool IsColumnLinked(const TOstraQBLink* line, const TOstraQBTable* window, int row) const;
  void LayoutLink(TOstraQBLink& line);
  void LayoutTableLinks(const TOstraQBTable* window);
  void Unlink(TOstraQBLink* line);
  void RemoveTableLinks(TOstraQBTable* window);
  // The join options dialog on the line; true when it ended with OK.
  bool ShowLinkOptions(TOstraQBLink* line);
  // The join line whose hit band holds the canvas point (the last made
  // first); none elsewhere.
  TOstraQBLink* LinkAt(const QPoint& p) const;
  // The menu of a line ("连接参数", "取消连接"), opened at a screen point.
  QMenu* LinkMenu(TOstraQBLink* line);
  void ShowLinkMenu(TOstraQBLink* line, const QPoint& global);
  // Frees every table window and join line.
  void ClearDesign();

  // Column checks: a field row for alias.column (none when one with that
  // source exists), and the removal of the first with that source.
  void AddFieldRow(const AnsiString& alias, const AnsiString& column);
  void RemoveFieldRow(const AnsiString& alias, const AnsiString& column);
  // Rewrites alias references in the row lists (sources, calculated
  // columns and expressions, groups, sorts, condition fields and values).
  void RenameAliasInRows(const AnsiString& oldAlias, const AnsiString& newAlias);

  // The design as records (tables and links of the area, and the rows).
  TQueryDesign Snapshot(bool distinct) const;
  // Places a design read from a stream: the tables (their names resolved
  // through the schema cache, their checks set without touching the rows),
  // the links, and the row lists. A table whose placing fails is left out.
  void ApplyDesign(const TQueryDesign& design);

  // Called by the windows and lines.
  void TableMoved(TOstraQBTable* window);
  void TableClosing(TOstraQBTable* window);
  void ColumnChecked(TOstraQBTable* window, int row, bool on);

 private:
  friend class TOstraQBCanvas;
  int RowPoint(const TOstraQBTable* window, int row) const;
  void GrowCanvas();
  TOstraQBCanvas* canvas_;
  std::vector<TOstraQBTable*> tables_;
  std::vector<std::unique_ptr<TOstraQBLink>> links_;
  std::unique_ptr<QMenu> linkMenu_;
  TOstraQBLink* menuLink_ = nullptr;
};

// Text helpers of the area.
// name without up to two leading qualifiers ("a.b.c" gives "c", "s.t" "t").
AnsiString StripQualifiers(const AnsiString& name);
// Every oldAlias + "." in text that starts a name (at the start, or after a
// character that cannot be part of a name) becomes newAlias + "."; the
// search goes on after each inserted text. Double-byte characters are
// stepped over whole, so a trail byte never starts or ends a match.
AnsiString ReplaceAliasPrefix(const AnsiString& text, const AnsiString& oldAlias, const AnsiString& newAlias);

}  // namespace vr
