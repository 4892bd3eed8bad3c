// The design area, its table windows, column lists and join lines.
#include "design-forms/builder/TOstraQBArea.h"

#include <QtGui/QDrag>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <cmath>

#include "design-forms/DesignFormsLibrary.h"
#include "design-forms/builder/TFSQLLinkOptions.h"
#include "design-forms/builder/TOstraSQL.h"
#include "design-forms/builder/TqoCaptionBarButtons.h"
#include "engine/TOstraLocalize.h"
#include "foundation/TVessaFormBaseVarGlobals.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Texts of the area that the string table does not number.
AnsiString Text(const char* utf8) { return Utf8ToCp936(utf8); }
// These literals are UTF-8; each use goes through Text, which converts them to code page 936, the
// encoding the AnsiString calls here work with.
constexpr const char* kTableExistsCaption = "表已经存在";
constexpr const char* kTableExistsPrompt = "表已经存在，请输入表别名：";
constexpr const char* kAliasCaption = "表别名";
constexpr const char* kAliasPrompt = "请输入表别名：";
constexpr const char* kChangeAliasMenu = "改变表别名";
constexpr const char* kTableHelpMenu = "关于...";
constexpr const char* kLinkOptionsMenu = "连接参数";
constexpr const char* kUnlinkMenu = "取消连接";

// Whether a byte may be part of a name: letters, digits, "_", "$", "#",
// "@", the "." of a qualified name, and every byte of a double-byte
// character.
bool IsNameByte(unsigned char c) {
  // The parameter is unsigned because isalnum is undefined for negative values, which a plain char
  // above 0x7F may be.
  return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c == '@' || c == '.' || c >= 0x80;
}

// The last check state a column list row was seen with, so that a change
// of its look (bold when linked) is no check change.
constexpr int kSeenCheckRole = Qt::UserRole + 1;

// Gives the four-cornered strip around the segment from a to b, kLinkHitReach to either side. The
// offset is the segment's normal scaled to that reach: for a level segment it is (0, reach). A
// segment shorter than one pixel has no usable direction and would divide by about zero, so it
// gets a square around a.
QPolygon Band(const QPoint& a, const QPoint& b) {
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double len = std::hypot(dx, dy);
  if (len < 1) {
    return QPolygon(QRect(a.x() - kLinkHitReach, a.y() - kLinkHitReach, 2 * kLinkHitReach, 2 * kLinkHitReach));
  }
  const int nx = static_cast<int>(std::lround(-dy / len * kLinkHitReach));
  const int ny = static_cast<int>(std::lround(dx / len * kLinkHitReach));
  return QPolygon({a + QPoint(nx, ny), b + QPoint(nx, ny), b - QPoint(nx, ny), a - QPoint(nx, ny)});
}

}  // namespace

// Drops at most two leading qualifiers: "db.owner.orders" and "owner.orders" both give "orders",
// while "a.b.c.d" gives "c.d". A name without a dot comes back unchanged.
AnsiString StripQualifiers(const AnsiString& name) {
  AnsiString s = name;
  for (int i = 0; i < 2; ++i) {
    size_t p = s.find('.');
    if (p != AnsiString::npos) s = s.substr(p + 1);
  }
  return s;
}

// Replaces the alias and its dot only where no name byte stands directly before it. With "t"
// renamed to "o", "t.id = at.id" becomes "o.id = at.id", because the t in "at" follows a name
// byte; in "t.t.x" only the first "t." changes, since the dot is a name byte too. The comparison
// is case-sensitive.
AnsiString ReplaceAliasPrefix(const AnsiString& text, const AnsiString& oldAlias, const AnsiString& newAlias) {
  if (oldAlias.empty()) return text;
  const AnsiString pattern = oldAlias + ".";
  AnsiString out;
  bool afterName = false;
  size_t i = 0;
  while (i < text.size()) {
    if (!afterName && text.compare(i, pattern.size(), pattern) == 0) {
      out += newAlias + ".";
      i += pattern.size();
      afterName = true;  // the "." just written
      continue;
    }
    // Moves on by whole characters. The second byte of a double-byte character can have the value
    // of an ASCII letter and would otherwise be taken for the start of an alias.
    const size_t n = CharLength(text, i);
    afterName = n > 1 || IsNameByte(static_cast<unsigned char>(text[i]));
    out.append(text, i, n);
    i += n;
  }
  return out;
}

// --- the canvas ---

class TOstraQBCanvas : public QWidget {
 public:
  explicit TOstraQBCanvas(TOstraQBArea* area) : QWidget(area), area_(area) {
    setAcceptDrops(true);
    setAutoFillBackground(true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    for (const auto& l : area_->links_) {
      if (l->Path.isEmpty()) continue;
      // Path is stored relative to the top left of Bounds, so it has to be moved into canvas
      // coordinates for drawing; Hit does the same with its band.
      p.drawPolyline(l->Path.translated(l->Bounds.topLeft()));
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return;
    // Either button opens the line's menu at the pointer; a click that hits no line does nothing.
    if (TOstraQBLink* l = area_->LinkAt(e->position().toPoint()))
      area_->ShowLinkMenu(l, e->globalPosition().toPoint());
  }
  void dragEnterEvent(QDragEnterEvent* e) override {
    if (e->mimeData()->hasFormat(kTableDragType)) e->acceptProposedAction();
  }
  void dragMoveEvent(QDragMoveEvent* e) override {
    if (e->mimeData()->hasFormat(kTableDragType)) e->acceptProposedAction();
  }
  void dropEvent(QDropEvent* e) override {
    if (!e->mimeData()->hasFormat(kTableDragType) || !area_->TableList) return;
    bool ok = false;
    // The drag carries the row of the table list as decimal text, written by
    // TOstraQBTableList::mimeData.
    const int row = QString::fromLatin1(e->mimeData()->data(kTableDragType)).toInt(&ok);
    if (!ok) return;
    // AddTable takes its table from the list's current row, so the dragged row is made current
    // first.
    area_->TableList->setCurrentRow(row);
    e->acceptProposedAction();
    const QPoint p = e->position().toPoint();
    area_->AddTable(p.x(), p.y());
  }

 private:
  TOstraQBArea* area_;
};

// --- TOstraQBLbx ---

TOstraQBLbx::TOstraQBLbx(TOstraQBTable* table, QWidget* parent) : QListWidget(parent), Table(table) {
  setFrameShape(QFrame::NoFrame);
  setUniformItemSizes(true);
  // Scrolling by item makes the scroll bar's value a row number, which TopRow, DropRow and the
  // placing of line ends rely on.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(false);
  setDragDropMode(QAbstractItemView::DragDrop);
  // itemChanged comes for a change of font or data as well as of the check mark, so the state is
  // compared with the one last seen.
  connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const bool on = item->checkState() == Qt::Checked;
    if (item->data(kSeenCheckRole).toBool() == on) return;
    // This setData raises itemChanged again; the nested call finds both states equal and returns.
    // The seen state is also updated while Loading is set, so the later end of loading brings no
    // delayed field row change.
    item->setData(kSeenCheckRole, on);
    if (!Loading) Table->Area->ColumnChecked(Table, row(item), on);
  });
  // Line ends sit beside their rows, so scrolling a list has to lay out the window's lines again.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { Table->Area->LayoutTableLinks(Table); });
}

bool TOstraQBLbx::Checked(int r) const { return r >= 0 && r < count() && item(r)->checkState() == Qt::Checked; }

void TOstraQBLbx::SetChecked(int r, bool on) {
  // Takes the -1 of a failed FindColumn without effect, which callers such as ApplyDesign depend
  // on.
  if (r < 0 || r >= count()) return;
  item(r)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

AnsiString TOstraQBLbx::RowText(int r) const { return r >= 0 && r < count() ? FromQString(item(r)->text()) : AnsiString(); }

int TOstraQBLbx::TopRow() const { return verticalScrollBar()->value(); }

// Turns a height in the list into a row: a drop two and a half rows down with TopRow 3 gives 2 + 3
// = 5. The bound applies to the visible offset before the scroll position is added; CreateLink
// checks the range of the sum.
int TOstraQBLbx::DropRow(int y) const {
  int r = kColumnRowHeight > 0 ? y / kColumnRowHeight : 0;
  r = std::min(r, count() - 1);
  return r + TopRow();
}

void TOstraQBLbx::UpdateLinkedRows() {
  for (int r = 0; r < count(); ++r) {
    QFont f = font();
    // With nullptr no line is left out of the search, so a row is bold as long as at least one
    // line ends at it.
    f.setBold(Table->Area->IsColumnLinked(nullptr, Table, r));
    // setFont raises itemChanged, so fonts that are already right are left alone.
    if (item(r)->font() != f) item(r)->setFont(f);
  }
}

QStringList TOstraQBLbx::mimeTypes() const { return {kColumnDragType}; }

QMimeData* TOstraQBLbx::mimeData(const QList<QListWidgetItem*>&) const {
  auto* m = new QMimeData;
  // The drag carries the source window's address as a number, which has a meaning only inside this
  // process and while the window exists.
  m->setData(kColumnDragType, QByteArray::number(reinterpret_cast<quintptr>(Table)));
  return m;
}

// The number is compared with the addresses of this area's windows and not dereferenced, so a drag
// from another area or from a window that has since closed is refused.
bool TOstraQBLbx::Accepts(const QMimeData* m) const {
  if (!m->hasFormat(kColumnDragType)) return false;
  const quintptr id = m->data(kColumnDragType).toULongLong();
  for (TOstraQBTable* t : Table->Area->Tables())
    if (reinterpret_cast<quintptr>(t) == id) return true;
  return false;
}

void TOstraQBLbx::dragEnterEvent(QDragEnterEvent* e) {
  if (Accepts(e->mimeData())) e->acceptProposedAction();
  else e->ignore();
}

void TOstraQBLbx::dragMoveEvent(QDragMoveEvent* e) {
  if (Accepts(e->mimeData())) e->acceptProposedAction();
  else e->ignore();
}

void TOstraQBLbx::dropEvent(QDropEvent* e) {
  if (!Accepts(e->mimeData())) return;
  // The cast relies on Accepts having just found this address among the area's windows.
  auto* source = reinterpret_cast<TOstraQBTable*>(e->mimeData()->data(kColumnDragType).toULongLong());
  // Qt's item views remove the dragged rows from the source after a move; the link action keeps
  // the column in its list.
  e->setDropAction(Qt::LinkAction);
  e->accept();
  if (source == Table) return;  // the same window: nothing
  const int target = DropRow(static_cast<int>(e->position().y()));
  // The drag names only the window, so the source column is that list's current row.
  Table->Area->CreateLink(source, Table, target, source->Columns->currentRow());
}

// --- TOstraQBTable ---

TOstraQBTable::TOstraQBTable(TOstraQBArea* area, QWidget* parent) : QFrame(parent), Area(area) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(kCaptionFrame);
  setAutoFillBackground(true);
  CaptionBar = new TqoCaptionBar(this);
  CaptionBar->BorderIcons = biSystemMenu;
  // The close box ends in the area's TableClosing, which takes this window off the design and
  // deletes it later, once the handler has returned.
  CaptionBar->OnCloseBox = [this] { CloseClick(); };
  Columns = new TOstraQBLbx(this, this);
  setObjectName("TableWindow");
  CaptionBar->setObjectName("CaptionBar");
  FPopupMenu = new QMenu(this);
  FPopupMenu->setObjectName("FPopupMenu");
  MenuChangeTableA = FPopupMenu->addAction(ToQString(Text(kChangeAliasMenu)));
  FPopupMenu->addSeparator();
  MenuTableHelp = FPopupMenu->addAction(ToQString(Text(kTableHelpMenu)));
  connect(MenuChangeTableA, &QAction::triggered, this, [this] { MenuChangeTableAClick(); });
  connect(MenuTableHelp, &QAction::triggered, this, [this] { MenuTableHelpClick(); });
  // Needs the caption strip made above; the popup menu must also exist before a button is given it
  // as its drop-down.
  CaptionButtons = std::make_unique<TqoCaptionBarButtons>(CaptionBar);
  TqoCaptionButton* roll = CaptionButtons->Buttons.Add();
  roll->SetButtonType(TqoButtonTypes::btRoller);
  TqoCaptionButton* menu = CaptionButtons->Buttons.Add();
  menu->ButtonGlyph = TqoButtonGlyph::bgOtherBitMap;
  {
    QImage img(12, 10, QImage::Format_ARGB32);  // a menu glyph: three bars on green
    img.fill(QColor(0, 255, 0));
    for (int y : {1, 4, 7})
      for (int x = 1; x < 11; ++x) img.setPixelColor(x, y, Qt::black), img.setPixelColor(x, y + 1, Qt::black);
    menu->Glyph = img;
  }
  menu->DropDownMenu = FPopupMenu;
  resize(kTableWindowWidth, kVisibleColumnRows * kColumnRowHeight + kTableWindowExtra);
}

TOstraQBTable::~TOstraQBTable() = default;

void TOstraQBTable::SetCaption(const AnsiString& caption) {
  CaptionBar->Caption = caption;
  setAccessibleName(ToQString(caption));
  // The window grows to show a long alias beside its buttons, whose menu
  // would be hidden otherwise; it never shrinks below its usual width.
  const int wanted = std::max(kTableWindowWidth, CaptionButtons->FittingWidth());
  if (wanted != width()) {
    resize(wanted, height());
    PlaceChildren();  // a hidden window has its resize event only when shown
  }
  CaptionButtons->Redraw();
}

void TOstraQBTable::PlaceChildren() {
  CaptionBar->Place();
  const int top = kCaptionHeight;
  // The list takes what the caption and the frame leave. The height is held at zero for a window
  // made no taller than its caption.
  Columns->setGeometry(kCaptionFrame, top, width() - 2 * kCaptionFrame, std::max(0, height() - top - kCaptionFrame));
}

void TOstraQBTable::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  // The children are placed before the area is told, because the line ends are worked out from the
  // list's position and height.
  PlaceChildren();
  Area->TableMoved(this);
}

void TOstraQBTable::moveEvent(QMoveEvent* e) {
  QFrame::moveEvent(e);
  Area->TableMoved(this);
}

// Gives the first row with that text in any case, or -1. SetChecked and CreateLink both accept -1
// as no row.
int TOstraQBTable::FindColumn(const AnsiString& text) const {
  for (int r = 0; r < Columns->count(); ++r)
    if (SameText(Columns->RowText(r), text)) return r;
  return -1;
}

void TOstraQBTable::MenuChangeTableAClick() {
  AnsiString alias = TableAlias;
  TUiService& ui = UiService();
  while (alias.empty())
    if (!ui.InputQuery(Text(kAliasCaption), Text(kAliasPrompt), alias)) return;
  // FindTable also finds this window under its present alias, so the query opens at once, filled
  // with that alias, and repeats until the name is free. Cancelling or an empty answer leaves the
  // alias and the rows as they were.
  while (Area->FindTable(alias))
    if (!ui.InputQuery(Text(kTableExistsCaption), Text(kTableExistsPrompt), alias) || alias.empty()) return;
  // The rows are renamed while TableAlias still holds the old alias, which is the text to search
  // for.
  Area->RenameAliasInRows(TableAlias, alias);
  TableAlias = alias;
  SetCaption(alias);
}

void TOstraQBTable::MenuTableHelpClick() {
  UiService().MessageBox(LoadLocaleStr(kTableInfoText) + "\r\n" + LoadLocaleStr(kTableInfoText + 1) + TableName +
                             "\r\n" + LoadLocaleStr(kTableInfoText + 2) + TableAlias,
                         "", MB_OK | MB_ICONINFORMATION);
}

void TOstraQBTable::CloseClick() { Area->TableClosing(this); }

// --- TOstraQBLink ---

bool TOstraQBLink::Hit(const QPoint& p) const {
  // Both the band and its offset come from LayoutLink; a line not yet laid out has an empty band
  // and can't be hit.
  return !HitBand.isEmpty() && HitBand.translated(Bounds.topLeft()).containsPoint(p, Qt::OddEvenFill);
}

AnsiString TOstraQBLink::MenuTitle() const {
  return (Table1 ? Table1->TableAlias : AnsiString()) + " :: " + (Table2 ? Table2->TableAlias : AnsiString());
}

// --- TOstraQBTableList ---

TOstraQBTableList::TOstraQBTableList(QWidget* parent) : QListWidget(parent) {
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setIconSize(QSize(16, 16));
}

// The icon is painted on the first call and shared by later items. It is a local static because a
// pixmap needs the application object, which does not exist yet when globals are initialised.
void TOstraQBTableList::AddTableName(const QString& name) {
  // A table: a grid of cells under a darker heading, 16 by 16.
  static const QIcon icon = [] {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.fillRect(1, 2, 14, 12, Qt::white);
    p.fillRect(1, 2, 14, 3, QColor(0, 84, 166));
    p.setPen(QColor(90, 90, 90));
    p.drawRect(1, 2, 13, 11);
    p.drawLine(1, 8, 14, 8);
    p.drawLine(1, 11, 14, 11);
    p.drawLine(7, 5, 7, 13);
    return QIcon(pm);
  }();
  auto* item = new QListWidgetItem(icon, name, this);
  item->setSizeHint(QSize(0, kColumnRowHeight));
}

QStringList TOstraQBTableList::mimeTypes() const { return {kTableDragType}; }

QMimeData* TOstraQBTableList::mimeData(const QList<QListWidgetItem*>& items) const {
  auto* m = new QMimeData;
  // The canvas reads this number back in dropEvent. When the view passes no items, the current row
  // stands in.
  m->setData(kTableDragType, QByteArray::number(items.isEmpty() ? currentRow() : row(items.first())));
  return m;
}

// --- TOstraQBArea ---

TOstraQBArea::TOstraQBArea(QWidget* parent) : QScrollArea(parent) {
  canvas_ = new TOstraQBCanvas(this);
  QPalette pal = canvas_->palette();
  pal.setColor(QPalette::Window, QColor(128, 128, 128));
  canvas_->setPalette(pal);
  setWidget(canvas_);
  // The canvas is stretched to the viewport, and the minimum size that GrowCanvas sets is what
  // brings the scroll bars.
  setWidgetResizable(true);
}

TOstraQBArea::~TOstraQBArea() {
  // The windows go while the area they call back is still whole.
  ClearDesign();
}

QWidget* TOstraQBArea::Canvas() const { return canvas_; }


void TOstraQBArea::GrowCanvas() {
  // The canvas fills the viewport and grows past it (with scroll bars) only
  // as far as a window or a line reaches.
  int w = 0, h = 0;
  for (TOstraQBTable* t : tables_) {
    // A margin of 20 pixels is kept beyond the edge: a window at x = 300 with width 160 asks for a
    // canvas 480 wide. The search starts from zero, so the canvas can also shrink when windows
    // have moved back or gone.
    w = std::max(w, t->x() + t->width() + 20);
    h = std::max(h, t->y() + t->height() + 20);
  }
  for (const auto& l : links_) {
    w = std::max(w, l->Bounds.right() + 20);
    h = std::max(h, l->Bounds.bottom() + 20);
  }
  if (canvas_->minimumSize() != QSize(w, h)) canvas_->setMinimumSize(w, h);
}

// The window is a child of the canvas, and tables_ holds a plain pointer to it; code that deletes
// a window must take it out of tables_ too.
TOstraQBTable* TOstraQBArea::NewTable() {
  auto* t = new TOstraQBTable(this, canvas_);
  tables_.push_back(t);
  return t;
}

// Places the list's current table at the point given in canvas coordinates. Gives nullptr without
// a list, without a current row, or when the user gives up the alias query; in these cases no
// window has been created.
TOstraQBTable* TOstraQBArea::AddTable(int x, int y) {
  if (!TableList) return nullptr;
  const int row = TableList->currentRow();
  if (row < 0) return nullptr;
  AnsiString name;
  TOstraTableInfo rec;
  // The schema record supplies the full name; the text shown in the list is the fallback when
  // there is no record for the row.
  if (SchemaRows && FindSchemaRecord(*SchemaRows, Variant(row), rec)) name = rec.FullName;
  else name = FromQString(TableList->item(row)->text());
  AnsiString alias = StripQualifiers(name);
  // Links and field rows name a window by its alias, so two windows must not share one. A first
  // "dbo.Orders" becomes "Orders"; a second one asks until the answer is unused.
  while (FindTable(alias))
    if (!UiService().InputQuery(Text(kTableExistsCaption), Text(kTableExistsPrompt), alias) || alias.empty())
      return nullptr;
  TOstraQBTable* t = NewTable();
  try {
    InitTable(t, name, alias, y, x);
  } catch (...) {
    // NewTable put the window last, so pop_back removes exactly this one; it leaves the list
    // before it is deleted.
    tables_.pop_back();
    delete t;
    throw;
  }
  return t;
}

// Fills and shows a window already listed in tables_. Top comes before left here, so AddTable
// passes y and then x.
void TOstraQBArea::InitTable(TOstraQBTable* t, const AnsiString& name, const AnsiString& alias, int top, int left) {
  t->TableName = name;
  t->setToolTip(ToQString(name));
  t->TableAlias = alias;
  TStringList names;
  TVessaFormBaseVarGlobals* g = DesignFormsLibrary().Globals;
  if (TOstraDataBaseTools* tools = g ? g->DataBaseToolsObject() : nullptr) tools->GetFieldNames(name, names);
  // The "*" is row 0, so the schema's columns start at row 1, and row numbers kept in links count
  // it.
  names.Insert(0, "*");
  // Setting the check states below raises itemChanged; Loading keeps those changes from reaching
  // the field rows.
  t->Columns->Loading = true;
  t->Columns->clear();
  for (int i = 0; i < names.Count(); ++i) {
    auto* item = new QListWidgetItem(ToQString(names[i]), t->Columns);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled |
                   Qt::ItemIsDropEnabled);
    item->setCheckState(Qt::Unchecked);
    item->setData(kSeenCheckRole, false);
    item->setSizeHint(QSize(0, kColumnRowHeight));
  }
  t->Columns->Loading = false;
  t->move(left, top);
  t->resize(t->width(), kVisibleColumnRows * kColumnRowHeight + kTableWindowExtra);
  // A window not shown yet gets its resize event only later, so the children are placed by hand
  // and have their sizes before the first line is laid out.
  t->PlaceChildren();
  t->SetCaption(alias);
  t->show();
  GrowCanvas();
}

// Compares aliases with regard to case, so "Orders" and "orders" are two windows. The newest
// window is looked at first; nullptr means the alias is free.
TOstraQBTable* TOstraQBArea::FindTable(const AnsiString& alias) const {
  for (auto it = tables_.rbegin(); it != tables_.rend(); ++it)
    if ((*it)->TableAlias == alias) return *it;
  return nullptr;
}

// Two lines are equal when they join the same two columns in either direction: row 1 of a to row 2
// of b equals row 2 of b to row 1 of a. The operator and the join type don't count. The line
// passed in is not compared with itself.
bool TOstraQBArea::LinkExists(const TOstraQBLink& line) const {
  for (const auto& l : links_) {
    if (l.get() == &line) continue;
    const bool same = l->Table1 == line.Table1 && l->FieldIndex1 == line.FieldIndex1 && l->Table2 == line.Table2 &&
                      l->FieldIndex2 == line.FieldIndex2;
    const bool reversed = l->Table1 == line.Table2 && l->FieldIndex1 == line.FieldIndex2 &&
                          l->Table2 == line.Table1 && l->FieldIndex2 == line.FieldIndex1;
    if (same || reversed) return true;
  }
  return false;
}

// Tells whether a line other than the one given ends at this row. RemoveTableLinks passes the line
// about to go, which is still in links_ at that moment.
bool TOstraQBArea::IsColumnLinked(const TOstraQBLink* line, const TOstraQBTable* window, int row) const {
  for (const auto& l : links_) {
    if (l.get() == line) continue;
    if ((l->Table1 == window && l->FieldIndex1 == row) || (l->Table2 == window && l->FieldIndex2 == row)) return true;
  }
  return false;
}

// Joins two columns, with the target row ahead of the source row in the parameters. Gives nullptr
// for a missing window, a row out of range or a pair already joined, the last with a message.
// links_ owns the new line, and the returned pointer is good until Unlink or ClearDesign.
TOstraQBLink* TOstraQBArea::CreateLink(TOstraQBTable* source, TOstraQBTable* target, int targetRow, int sourceRow) {
  if (!source || !target) return nullptr;
  if (sourceRow < 0 || sourceRow >= source->Columns->count() || targetRow < 0 || targetRow >= target->Columns->count())
    return nullptr;
  auto line = std::make_unique<TOstraQBLink>();
  line->Table1 = source;
  line->FieldIndex1 = sourceRow;
  line->FieldName1 = source->Columns->RowText(sourceRow);
  line->Table2 = target;
  line->FieldIndex2 = targetRow;
  line->FieldName2 = target->Columns->RowText(targetRow);
  if (LinkExists(*line)) {
    UiService().MessageBox(LoadLocaleStr(kLinkExistsText), "", MB_OK | MB_ICONWARNING);
    return nullptr;
  }
  links_.push_back(std::move(line));
  TOstraQBLink* l = links_.back().get();
  // The line must be in links_ by now: GrowCanvas, called from the layout, and the bold rows below
  // both go through that list.
  LayoutLink(*l);
  source->Columns->UpdateLinkedRows();
  target->Columns->UpdateLinkedRows();
  canvas_->update();
  return l;
}

// Gives the canvas height at which a line meets a row: the row's middle while it is in view. Row 5
// with TopRow 2 is at offset 3, so listTop + 3 * h + h / 2 + 1. A row scrolled off the top is held
// half a row above the list, and one off the bottom two pixels below it, so the line still points
// towards its column.
int TOstraQBArea::RowPoint(const TOstraQBTable* window, int row) const {
  const TOstraQBLbx* list = window->Columns;
  const int listTop = window->y() + list->y();
  const int h = kColumnRowHeight;
  int r = row - list->TopRow();
  if (r < 0) r = -1;
  if (r > list->height() / h) return listTop + list->height() + 2;
  return listTop + r * h + h / 2 + 1;
}

// Works out a line's place in steps: the sideways relation of the windows, which end is higher,
// the bounding rectangle, the path inside it and the band that takes clicks. It reads live window
// positions, so it must run again after a move, a resize or a scroll.
void TOstraQBArea::LayoutLink(TOstraQBLink& l) {
  if (!l.Table1 || !l.Table2) return;
  const int L1 = l.Table1->x(), W1 = l.Table1->width(), L2 = l.Table2->x(), W2 = l.Table2->width();
  const int P1 = RowPoint(l.Table1, l.FieldIndex1), P2 = RowPoint(l.Table2, l.FieldIndex2);
  int x0, x1;
  if (l.SameWindow()) {
    x0 = L1 + W1;
    x1 = L1 + W1 + kLinkOverhang;
    l.HorizontalKind = 2;
  } else if (L2 <= L1 && L2 + W2 + kLinkOverhang <= L1) {
    // Window 2 lies wholly to the left, with at least kLinkOverhang between the two; the line
    // fills the gap. Kind 1 is the mirror case, with window 1 on the left.
    x0 = L2 + W2, x1 = L1, l.HorizontalKind = 4;
  } else if (L2 > L1 && L1 + W1 + kLinkOverhang < L2) {
    x0 = L1 + W1, x1 = L2, l.HorizontalKind = 1;
  } else {
    // The windows overlap sideways or stand too close for a line between them, so it runs past the
    // right edges instead. With window 1 at 10 and 100 wide and window 2 at 50 and 120 wide, R1 is
    // 110 and R2 is 170: the line spans from 110 to 170 + kLinkOverhang as kind 2.
    const int R1 = L1 + W1, R2 = L2 + W2;
    if (R2 > R1 || (R2 == R1 && L2 > L1)) {
      x0 = R1, x1 = R2 + kLinkOverhang, l.HorizontalKind = 2;
    } else {
      x0 = R2, x1 = R1 + kLinkOverhang, l.HorizontalKind = 3;
    }
  }
  int y0, y1;
  if (P2 <= P1) {
    // Vertical kind 2 means that end 2 is higher or level. Level ends still give a rectangle of
    // twice kLinkRise in height, so the path has room.
    y0 = P2 - kLinkRise, y1 = P1 + kLinkRise, l.VerticalKind = 2;
  } else {
    y0 = P1 - kLinkRise, y1 = P2 + kLinkRise, l.VerticalKind = 1;
  }
  l.Bounds = QRect(x0, y0, x1 - x0, y1 - y0);
  const int W = l.Bounds.width(), H = l.Bounds.height();
  const int hk = l.HorizontalKind, vk = l.VerticalKind;
  QPolygon path;
  if (l.SameWindow()) {
    path = QPolygon({QPoint(0, 7), QPoint(10, 7), QPoint(10, H - 7), QPoint(0, H - 7)});
  } else if ((hk == 1 && vk == 1) || (hk == 4 && vk == 2)) {
    // The left end is the higher one: a short stub, a slope down to the right, and a stub into the
    // right window. The next case is its mirror, with the right end higher.
    path = QPolygon({QPoint(0, 7), QPoint(15, 7), QPoint(W - 15, H - 7), QPoint(W, H - 7)});
  } else if ((hk == 4 && vk == 1) || (hk == 1 && vk == 2)) {
    path = QPolygon({QPoint(W, 7), QPoint(W - 15, 7), QPoint(15, H - 7), QPoint(0, H - 7)});
  } else if (W >= kNarrowLinkWidth && ((hk == 2 && vk == 1) || (hk == 3 && vk == 2))) {
    // The window that reaches less far right has the higher end. The path starts at its edge,
    // slopes to W - 5 and turns back to W - 15 to meet the other window from its right side. The
    // next case is the same with the lower end on the left.
    path = QPolygon({QPoint(0, 7), QPoint(15, 7), QPoint(W - 5, H - 7), QPoint(W - 15, H - 7)});
  } else if (W >= kNarrowLinkWidth) {  // (3,1) or (2,2)
    path = QPolygon({QPoint(W - 15, 7), QPoint(W - 5, 7), QPoint(15, H - 7), QPoint(0, H - 7)});
  } else {  // narrow, horizontal kind 2 or 3
    // Too narrow for a slope, so the path is a bracket open to the left, with its upright at W -
    // 12.
    path = QPolygon({QPoint(0, 7), QPoint(W - 12, 7), QPoint(W - 12, H - 7), QPoint(0, H - 7)});
  }
  l.Path = path;
  // The paths above have four points each, so points 1 and 2 bound the middle stretch. Clicks are
  // taken along it and not on the end stubs beyond its reach.
  l.HitBand = Band(path.point(1), path.point(2));
  GrowCanvas();
}

void TOstraQBArea::LayoutTableLinks(const TOstraQBTable* window) {
  bool any = false;
  for (const auto& l : links_)
    if (l->Table1 == window || l->Table2 == window) {
      LayoutLink(*l);
      any = true;
    }
  if (any) canvas_->update();
}

void TOstraQBArea::TableMoved(TOstraQBTable* window) {
  // Move and resize events can come from a window that NewTable has not listed yet, or that
  // TableClosing or ClearDesign has already taken out; those are ignored.
  if (std::find(tables_.begin(), tables_.end(), window) == tables_.end()) return;
  LayoutTableLinks(window);
  GrowCanvas();
}

// Searches backwards because later lines are painted over earlier ones, so a click on a crossing
// picks the line on top.
TOstraQBLink* TOstraQBArea::LinkAt(const QPoint& p) const {
  for (auto it = links_.rbegin(); it != links_.rend(); ++it)
    if ((*it)->Hit(p)) return it->get();
  return nullptr;
}

// Builds a new menu for the line and keeps it in linkMenu_, which destroys the previous one. The
// actions read menuLink_ when triggered instead of holding the line, so they do nothing once
// Unlink or ClearDesign has reset it.
QMenu* TOstraQBArea::LinkMenu(TOstraQBLink* line) {
  menuLink_ = line;
  linkMenu_ = std::make_unique<QMenu>();
  QAction* title = linkMenu_->addAction(ToQString(line->MenuTitle()));
  title->setEnabled(false);
  linkMenu_->addSeparator();
  QAction* options = linkMenu_->addAction(ToQString(Text(kLinkOptionsMenu)));
  QAction* unlink = linkMenu_->addAction(ToQString(Text(kUnlinkMenu)));
  QObject::connect(options, &QAction::triggered, linkMenu_.get(), [this] {
    if (menuLink_) ShowLinkOptions(menuLink_);
  });
  QObject::connect(unlink, &QAction::triggered, linkMenu_.get(), [this] {
    if (menuLink_) Unlink(menuLink_);
  });
  return linkMenu_.get();
}

// popup returns at once while the menu is still open, which is why the menu is a member and not a
// local.
void TOstraQBArea::ShowLinkMenu(TOstraQBLink* line, const QPoint& global) { LinkMenu(line)->popup(global); }

bool TOstraQBArea::ShowLinkOptions(TOstraQBLink* line) {
  TFSQLLinkOptions d(window());
  d.txtTable1->setText(ToQString(line->Table1->TableName + "." + line->FieldName1));
  d.txtTable2->setText(ToQString(line->Table2->TableName + "." + line->FieldName2));
  for (const char* op : kJoinOperators) d.LinkOpt->addItem(op);
  // A stored operator outside the list is shown as the first one, and OK then stores that.
  d.LinkOpt->setCurrentIndex(line->LinkOperator >= 0 && line->LinkOperator < kJoinOperatorCount ? line->LinkOperator : 0);
  d.UseOutCheck->setChecked(line->LinkType >= kSql92OuterJoin);
  if (line->LinkType == kSql92OuterJoin) d.RadioLinkType2->setChecked(true);
  if (line->LinkType == kPlusOuterJoin) d.RadioLinkType3->setChecked(true);
  if (line->OuterSide == kOuterLeft) d.RadioLeft->setChecked(true);
  if (line->OuterSide == kOuterRight) d.RadioRight->setChecked(true);
  // setChecked sends no signal when the state stays the same, so the radio buttons are brought in
  // step here in either case.
  d.UseOutCheckClick();
  // Nothing has been written to the line up to here, so Cancel leaves it as it was.
  if (d.exec() != QDialog::Accepted) return false;
  line->LinkOperator = d.LinkOpt->currentIndex();
  if (d.UseOutCheck->isChecked()) {
    line->LinkType = d.RadioLinkType2->isChecked() ? kSql92OuterJoin : kPlusOuterJoin;
    line->OuterSide = d.RadioLeft->isChecked() ? kOuterLeft : kOuterRight;
  } else {
    line->LinkType = kInnerJoin;
    // An inner join has its side set to one fixed value, so a side chosen earlier doesn't linger
    // in the line.
    line->OuterSide = kOuterRight;
  }
  return true;
}

// Removes and destroys the line, so the caller's pointer is dead afterwards. The check marks stay
// as they are; only the bold look of the end rows is refreshed.
void TOstraQBArea::Unlink(TOstraQBLink* line) {
  if (menuLink_ == line) menuLink_ = nullptr;
  // The ends are copied first because erasing the line frees it, and the rows can be refreshed
  // only after it has left links_.
  TOstraQBTable *a = line->Table1, *b = line->Table2;
  for (auto it = links_.begin(); it != links_.end(); ++it)
    if (it->get() == line) {
      links_.erase(it);
      break;
    }
  for (TOstraQBTable* t : {a, b})
    if (std::find(tables_.begin(), tables_.end(), t) != tables_.end()) t->Columns->UpdateLinkedRows();
  canvas_->update();
}

void TOstraQBArea::RemoveTableLinks(TOstraQBTable* window) {
  // Each line that ends in the window goes; an end whose column row no other
  // line ends at is unchecked, without touching the field rows.
  for (size_t i = 0; i < links_.size();) {
    TOstraQBLink* l = links_[i].get();
    if (l->Table1 != window && l->Table2 != window) {
      ++i;
      continue;
    }
    const std::pair<TOstraQBTable*, int> ends[] = {{l->Table1, l->FieldIndex1}, {l->Table2, l->FieldIndex2}};
    for (auto [t, row] : ends) {
      if (IsColumnLinked(l, t, row)) continue;
      const bool loading = t->Columns->Loading;
      // Loading stops ColumnChecked from removing the field row. The former value is put back, in
      // case the list was already loading.
      t->Columns->Loading = true;
      t->Columns->SetChecked(row, false);
      t->Columns->Loading = loading;
    }
    // The index stays put: erasing moves the next line into this place.
    Unlink(l);
  }
  // Then every column of the window: unchecked, its field row removed.
  for (int r = 0; r < window->Columns->count(); ++r) {
    window->Columns->Loading = true;
    window->Columns->SetChecked(r, false);
    window->Columns->Loading = false;
    // Loading kept the unchecking silent, so the field row is removed by hand. For a column that
    // was not selected there is no such row and the call does nothing.
    RemoveFieldRow(window->TableAlias, window->Columns->RowText(r));
  }
}

// The lines go first, since they point at the window and uncheck columns through it. Then it
// leaves tables_, so that later events and alias searches no longer meet it.
void TOstraQBArea::TableClosing(TOstraQBTable* window) {
  RemoveTableLinks(window);
  tables_.erase(std::remove(tables_.begin(), tables_.end(), window), tables_.end());
  window->hide();
  window->deleteLater();  // it is inside its own caption strip's handler now
  canvas_->update();
}

void TOstraQBArea::ClearDesign() {
  // Lines hold plain pointers to the windows, so they are dropped before the windows are deleted.
  links_.clear();
  menuLink_ = nullptr;
  std::vector<TOstraQBTable*> tables;
  // tables_ is emptied before the deletions, so a call back from a dying window finds nothing
  // listed. The field rows in Rows are left alone.
  tables.swap(tables_);
  for (TOstraQBTable* t : tables) delete t;
  canvas_->update();
}

void TOstraQBArea::ColumnChecked(TOstraQBTable* window, int row, bool on) {
  if (on) AddFieldRow(window->TableAlias, window->Columns->RowText(row));
  else RemoveFieldRow(window->TableAlias, window->Columns->RowText(row));
}

// Checking column id of alias o adds the row {"id", "o.id"}. A source already present is not added
// twice, and RowsChanged is then not called.
void TOstraQBArea::AddFieldRow(const AnsiString& alias, const AnsiString& column) {
  if (!Rows) return;
  const AnsiString source = alias + "." + column;
  for (const TQBFieldRow& f : Rows->Fields)
    if (f.Source == source) return;
  Rows->Fields.push_back({column, source});
  if (RowsChanged) RowsChanged();
}

void TOstraQBArea::RemoveFieldRow(const AnsiString& alias, const AnsiString& column) {
  if (!Rows) return;
  const AnsiString source = alias + "." + column;
  for (auto it = Rows->Fields.begin(); it != Rows->Fields.end(); ++it)
    if (it->Source == source) {
      Rows->Fields.erase(it);
      if (RowsChanged) RowsChanged();
      // Must return here, as erase has invalidated the iterator; AddFieldRow keeps sources unique,
      // so one match is enough.
      return;
    }
}

// Changes the alias wherever a row refers to it, in free expressions as well as in plain columns.
// A field row's column text has no alias and is left out. RowsChanged comes once, after all the
// rows agree.
void TOstraQBArea::RenameAliasInRows(const AnsiString& oldAlias, const AnsiString& newAlias) {
  if (!Rows) return;
  auto r = [&](AnsiString& s) { s = ReplaceAliasPrefix(s, oldAlias, newAlias); };
  for (TQBFieldRow& f : Rows->Fields) r(f.Source);
  for (TQBCalcRow& c : Rows->Calcs) {
    r(c.Column);
    r(c.Expression);
  }
  for (AnsiString& g : Rows->Groups) r(g);
  for (TQBSortRow& s : Rows->Sorts) r(s.Item);
  for (TQBWhereRow& w : Rows->Wheres) {
    r(w.Field);
    r(w.Value);
  }
  if (RowsChanged) RowsChanged();
}

// Copies the design into a record free of widgets. Checked columns are kept by text and line ends
// by alias, so ApplyDesign can find them again in new windows. Positions are canvas coordinates,
// and without Rows the row part stays as a new TQueryDesign has it.
TQueryDesign TOstraQBArea::Snapshot(bool distinct) const {
  TQueryDesign d;
  d.Distinct = distinct;
  for (const TOstraQBTable* t : tables_) {
    TQBTableRecord rec;
    rec.TableName = t->TableName;
    rec.TableAlias = t->TableAlias;
    rec.Top = t->y();
    rec.Left = t->x();
    for (int r = 0; r < t->Columns->count(); ++r)
      if (t->Columns->Checked(r)) rec.Checked.push_back(t->Columns->RowText(r));
    d.Tables.push_back(std::move(rec));
  }
  for (const auto& l : links_) {
    TQBLinkRecord rec;
    rec.Alias1 = l->Table1->TableAlias;
    rec.FieldName1 = l->FieldName1;
    rec.FieldIndex1 = l->FieldIndex1;
    rec.Alias2 = l->Table2->TableAlias;
    rec.FieldName2 = l->FieldName2;
    rec.FieldIndex2 = l->FieldIndex2;
    rec.LinkOperator = l->LinkOperator;
    rec.LinkType = l->LinkType;
    rec.OuterSide = l->OuterSide;
    d.Links.push_back(std::move(rec));
  }
  if (Rows) d.Rows = *Rows;
  return d;
}

// Replaces the design: old contents out, then windows, then the lines that look windows up by
// alias, and the rows last. Checking columns adds no field rows here, because the design brings
// its own.
void TOstraQBArea::ApplyDesign(const TQueryDesign& design) {
  ClearDesign();
  for (const TQBTableRecord& rec : design.Tables) {
    AnsiString name = rec.TableName;
    TOstraTableInfo info;
    // The schema's full name replaces the stored one when a record is found; otherwise the stored
    // name is used.
    if (SchemaRows && FindSchemaRecord(*SchemaRows, Variant(name), info)) name = info.FullName;
    TOstraQBTable* t = NewTable();
    try {
      InitTable(t, name, rec.TableAlias, rec.Top, rec.Left);
      TOstraQBLbx* c = t->Columns;
      c->Loading = true;
      if (!rec.Legacy) {
        for (const AnsiString& text : rec.Checked) c->SetChecked(t->FindColumn(text), true);
      } else {
        // The older form has one token per list row: "" leaves the row, "0" or "1" is that row's
        // state, and other text names a column to check. The tokens "1", "", "name" check row 0,
        // skip row 1 and check the column called name, wherever it stands. Surplus tokens are
        // ignored.
        for (int r = 0; r < c->count() && r < static_cast<int>(rec.RowTokens.size()); ++r) {
          const AnsiString& token = rec.RowTokens[static_cast<size_t>(r)];
          if (token.empty()) continue;
          if (token == "0" || token == "1") c->SetChecked(r, token == "1");
          else c->SetChecked(t->FindColumn(token), true);
        }
      }
      c->Loading = false;
    } catch (const std::exception&) {
      // The window is left out; the rest of the design is read.
      tables_.erase(std::remove(tables_.begin(), tables_.end(), t), tables_.end());
      delete t;
    }
  }
  for (const TQBLinkRecord& rec : design.Links) {
    TOstraQBTable* a = FindTable(rec.Alias1);
    TOstraQBTable* b = FindTable(rec.Alias2);
    // A line is dropped when a window of its alias is missing, for instance after its creation
    // failed above.
    if (!a || !b) continue;
    // The name decides when there is one, so a stored "id" is found even if the column has moved;
    // the index serves records without a name. A name no longer present gives -1, and CreateLink
    // then refuses the line.
    const int row1 = rec.FieldIndex1 >= 0 && rec.FieldName1.empty() ? rec.FieldIndex1 : a->FindColumn(rec.FieldName1);
    const int row2 = rec.FieldIndex2 >= 0 && rec.FieldName2.empty() ? rec.FieldIndex2 : b->FindColumn(rec.FieldName2);
    if (TOstraQBLink* l = CreateLink(a, b, row2, row1)) {
      // CreateLink sets only the two ends, so the operator and the join type are filled in
      // afterwards; the line's position doesn't depend on them.
      l->LinkOperator = rec.LinkOperator;
      l->LinkType = rec.LinkType;
      l->OuterSide = rec.OuterSide;
    }
  }
  if (Rows) {
    *Rows = design.Rows;
    if (RowsChanged) RowsChanged();
  }
  canvas_->update();
}

}  // namespace vr
