// The screen map of a program's windows, written when a test asks for it.
#include "platform/ui/QtScreenMap.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeView>

#include <cstdlib>
#include <cxxabi.h>
#include <functional>
#include <memory>
#include <typeinfo>

namespace vr {

namespace {

// Answers a request file by walking the program's visible top-level windows and writing one line
// for each window, widget and item found. A timer on the application polls for the request; the
// walk goes down through the child widgets, and after each widget's own line come the parts that
// are not widgets, such as cells, tabs and commands. Painted controls leave their parts beforehand
// as strings in a dynamic property, which the walk reads back. Everything touches live widgets, so
// it has to run in the GUI thread.
constexpr const char* kItemsProperty = "vessaScreenMapItems";
constexpr int kAskCheckMs = 50;
// Compared with the number of cells written, not rows, and only between rows: a row begun at 1999
// is still finished, so five columns can give 2004.
constexpr int kMaxRowsPerView = 2000;
constexpr int kMaxTextLength = 2000;

QString MapFile() { return QString::fromLocal8Bit(qgetenv("VESSA_SCREEN_MAP")); }

QString Escaped(QString text) {
  // Cut before escaping, so an escape is never split; the result can be longer than the limit.
  if (text.size() > kMaxTextLength) text = text.left(kMaxTextLength);
  // Backslashes go first, or those added for tabs and newlines would be doubled. A backslash
  // followed by a tab becomes three backslashes and a t.
  text.replace('\\', "\\\\");
  text.replace('\t', "\\t");
  text.replace('\n', "\\n");
  text.replace('\r', "");
  return text;
}

// The widget's own class, as the program names it.
QString ClassName(const QWidget& w) {
  // typeid on a reference gives the dynamic class, even for a subclass without Q_OBJECT, which
  // Qt's meta-object would report under its base's name.
  const char* mangled = typeid(w).name();
  int status = 0;
  // The demangler returns memory from malloc, so it is released with free, not delete.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return QString::fromLatin1(status == 0 && name ? name.get() : mangled);
}

QString Geometry(const QRect& r) {
  return QString("%1\t%2\t%3\t%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Only the corner is mapped; the size is the same in both coordinate systems.
QRect GlobalRect(const QWidget& w, const QRect& local) { return QRect(w.mapToGlobal(local.topLeft()), local.size()); }

QString Words(const QStringList& words) { return words.isEmpty() ? QString("-") : words.join(','); }

QString WidgetText(const QWidget& w) {
  // Tool buttons are also abstract buttons, so this test must come before the general one to take
  // the action's text. The tool tip stands in for buttons that show only an icon.
  if (const auto* b = qobject_cast<const QToolButton*>(&w); b && b->defaultAction()) {
    const QAction* a = b->defaultAction();
    return a->text().isEmpty() ? a->toolTip() : a->text();
  }
  if (const auto* b = qobject_cast<const QAbstractButton*>(&w)) return b->text().isEmpty() ? b->toolTip() : b->text();
  if (const auto* l = qobject_cast<const QLabel*>(&w)) return l->text();
  if (const auto* e = qobject_cast<const QLineEdit*>(&w))
    return e->echoMode() == QLineEdit::Normal ? e->text() : QString();  // no secret in the map
  if (const auto* s = qobject_cast<const QAbstractSpinBox*>(&w)) return s->text();
  if (const auto* c = qobject_cast<const QComboBox*>(&w)) return c->currentText();
  if (const auto* g = qobject_cast<const QGroupBox*>(&w)) return g->title();
  if (const auto* t = qobject_cast<const QTextEdit*>(&w)) return t->toPlainText();
  if (const auto* t = qobject_cast<const QPlainTextEdit*>(&w)) return t->toPlainText();
  return w.accessibleName().isEmpty() ? w.toolTip() : w.accessibleName();
}

class TMapWriter {
 public:
  QString Text;

  void Window(QWidget& w) {
    QStringList state;
    if (QApplication::activeWindow() == &w) state << "active";
    if (QApplication::activeModalWidget() == &w) state << "modal";
    if (QApplication::activePopupWidget() == &w) state << "popup";
    if (w.isMinimized()) state << "minimized";
    // internalWinId reads the id without creating a native window as winId would. The five strings
    // go into one arg call, which replaces them together, so a title containing "%2" is not
    // expanded again.
    Text += QString("window\t%1\t%2\t%3\t%4\t%5\t%6\n")
                .arg(w.internalWinId())
                .arg(ClassName(w), w.objectName(), Geometry(w.frameGeometry()), Words(state),
                     Escaped(w.windowTitle()));
    Items(w, 0);
    Children(w, 1);
  }

 private:
  void Children(QWidget& parent, int depth) {
    for (QObject* o : parent.children()) {
      auto* w = qobject_cast<QWidget*>(o);
      // Child windows such as dialogs are left out here because topLevelWidgets lists them and
      // each gets its own window line.
      if (!w || w->isWindow() || !w->isVisible() || w->width() <= 0 || w->height() <= 0) continue;
      QStringList state;
      if (w->hasFocus()) state << "focus";
      if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && b->isChecked()) state << "checked";
      if (!w->isEnabled()) state << "disabled";
      Text += QString("widget\t%1\t%2\t%3\t%4\t%5\t%6\n")
                  .arg(depth)
                  .arg(ClassName(*w), w->objectName(), Geometry(GlobalRect(*w, w->rect())), Words(state),
                       Escaped(WidgetText(*w)));
      Items(*w, depth);
      // Recursion comes after the widget's own line and items, which keeps children behind their
      // parent and lets a reader rebuild the tree from the depth.
      Children(*w, depth + 1);
    }
  }

  void Item(const QWidget& w, int depth, const QRect& global, const QStringList& state, const QString& text) {
    Text += QString("item\t%1\t%2\t%3\t%4\t%5\t%6\n")
                .arg(depth)
                .arg(ClassName(w), w.objectName(), Geometry(global), Words(state), Escaped(text));
  }

  void Actions(const QWidget& w, int depth, const QList<QAction*>& actions,
               const std::function<QRect(QAction*)>& geometry) {
    for (QAction* a : actions) {
      if (a->isSeparator() || !a->isVisible()) continue;
      // The geometry is in the menu's or bar's own coordinates; an empty one means the command has
      // no place to click.
      const QRect r = geometry(a);
      if (r.isEmpty()) continue;
      QStringList state{a->isEnabled() ? "enabled" : "disabled"};
      if (a->isChecked()) state << "checked";
      if (a->menu()) state << "submenu";
      Item(w, depth, GlobalRect(w, r), state, a->text());
    }
  }

  // Writes the cells that show in the viewport, going into expanded tree branches. Rows scrolled
  // out of sight are visited but neither written nor counted towards the limit.
  void Rows(QAbstractItemView& view, int depth) {
    QAbstractItemModel* model = view.model();
    if (!model) return;
    QWidget* port = view.viewport();
    const QRect shown = port->rect();
    auto* tree = qobject_cast<QTreeView*>(&view);
    int written = 0;
    // A std::function rather than auto, because the lambda has to call itself by name.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
      for (int row = 0; row < model->rowCount(parent) && written < kMaxRowsPerView; ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
          const QModelIndex index = model->index(row, column, parent);
          if (tree && tree->isColumnHidden(column)) continue;
          // visualRect is in viewport coordinates, so it is clipped against the viewport and later
          // mapped through it, not through the view, whose frame and headers would shift it. A
          // half-scrolled cell keeps only its showing part, so a click at its centre lands on it.
          const QRect r = view.visualRect(index).intersected(shown);
          if (r.isEmpty()) continue;
          QStringList state;
          if (view.currentIndex() == index) state << "current";
          if (view.selectionModel() && view.selectionModel()->isSelected(index)) state << "selected";
          if (const QVariant check = index.data(Qt::CheckStateRole); check.isValid())
            state << (check.toInt() == Qt::Checked ? "checked" : "unchecked");
          Item(view, depth, GlobalRect(*port, r), state, index.data(Qt::DisplayRole).toString());
          ++written;
        }
        // Child rows hang on the index in column 0, whichever columns are shown. Views other than
        // trees never go deeper.
        const QModelIndex first = model->index(row, 0, parent);
        if (tree && tree->isExpanded(first)) walk(first);
      }
    };
    // Starts at the view's root, which may be a branch inside the model.
    walk(view.rootIndex());
  }

  void Items(QWidget& w, int depth) {
    // Header views are item views too, but their sections are not the model's cells, so they are
    // kept out of the row walk.
    if (auto* view = qobject_cast<QAbstractItemView*>(&w); view && !qobject_cast<QHeaderView*>(&w)) {
      Rows(*view, depth);
    } else if (auto* tabs = qobject_cast<QTabBar*>(&w)) {
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i))
          Item(w, depth, GlobalRect(w, tabs->tabRect(i)),
               QStringList{i == tabs->currentIndex() ? "current" : "tab"}, tabs->tabText(i));
    } else if (auto* bar = qobject_cast<QMenuBar*>(&w)) {
      Actions(w, depth, bar->actions(), [bar](QAction* a) { return bar->actionGeometry(a); });
    } else if (auto* menu = qobject_cast<QMenu*>(&w)) {
      Actions(w, depth, menu->actions(), [menu](QAction* a) { return menu->actionGeometry(a); });
    }
    // A painted part only as far as it shows (a scrolled page, the rows of
    // a long inspector).
    const QVariant painted = w.property(kItemsProperty);
    // What is left of the widget after clipping by its parents, as one rectangle in its own
    // coordinates.
    const QRect shown = w.visibleRegion().boundingRect();
    if (painted.isValid())
      for (const QString& line : painted.toStringList()) {
        // The first five fields are fixed and all that follows is text, which may hold tabs
        // itself. "0, 0, 10, 10, cell, a, b" joined by tabs gives the text "a", tab, "b", which
        // Item then escapes.
        const QStringList f = line.split('\t');
        if (f.size() < 6) continue;
        const QRect r = QRect(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt()).intersected(shown);
        if (!r.isEmpty()) Item(w, depth, GlobalRect(w, r), f[4].split(','), f.mid(5).join('\t'));
      }
  }
};

void WriteMap(const QString& file) {
  TMapWriter writer;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) writer.Window(*w);
  const QString temporary = file + ".tmp";
  QFile out(temporary);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  out.write(writer.Text.toUtf8());
  out.close();
  // QFile::rename refuses to replace an existing file, so the old map has to go first.
  QFile::remove(file);
  QFile::rename(temporary, file);
}

}  // namespace

bool ScreenMapOn() {
  // Read once, at the first call; changing the variable later does not switch the map on or off.
  static const bool on = !MapFile().isEmpty();
  return on;
}

void StartScreenMap() {
  if (!ScreenMapOn() || !QApplication::instance()) return;
  const QString file = MapFile();
  // The application owns the timer, so polling stops when it is destroyed.
  auto* timer = new QTimer(QApplication::instance());
  QObject::connect(timer, &QTimer::timeout, [file] {
    const QString ask = file + ".ask";
    if (!QFile::exists(ask)) return;
    WriteMap(file);
    // Removed only after WriteMap returns, because its disappearance is the asker's signal to
    // read.
    QFile::remove(ask);
  });
  timer->start(kAskCheckMs);
}

// Stores the list as tab-separated lines in the order that Items reads: x, y, width, height, kind,
// text. Each call replaces the previous list, so the caller passes all its parts at once.
void SetScreenMapItems(QWidget& widget, const std::vector<TScreenMapItem>& items) {
  if (!ScreenMapOn()) return;
  QStringList lines;
  for (const TScreenMapItem& i : items)
    lines << QString("%1\t%2\t%3\t%4\t%5\t%6")
                 .arg(i.Rect.x())
                 .arg(i.Rect.y())
                 .arg(i.Rect.width())
                 .arg(i.Rect.height())
                 .arg(i.Kind, i.Text);
  widget.setProperty(kItemsProperty, lines);
}

}  // namespace vr
