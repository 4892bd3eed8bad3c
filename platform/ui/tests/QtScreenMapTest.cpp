// The screen map a program writes when asked: a window with its controls,
// the rows of a list, a painted control's parts as far as they show, texts
// escaped, and never a password box's text.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QWidget>

#include <cstdlib>

#include "platform/ui/QtDisplay.h"
#include "platform/ui/QtScreenMap.h"

namespace {

void App() { vr::ProcessApplication("test"); }

// The lines of the map, asked for as a test from outside asks: the .ask
// file made, the map read once the program has taken the file away.
QStringList AskForMap(const QString& file) {
  QFile ask(file + ".ask");
  EXPECT_TRUE(ask.open(QIODevice::WriteOnly));
  ask.close();
  QElapsedTimer clock;
  clock.start();
  constexpr int kBoundMs = 30000;
  while (QFile::exists(file + ".ask") && clock.elapsed() < kBoundMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(QFile::exists(file + ".ask")) << "no map within " << kBoundMs / 1000 << " s";
  QFile map(file);
  if (!map.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(map.readAll()).split('\n', Qt::SkipEmptyParts);
}

bool Has(const QStringList& lines, const QString& start, const QString& end) {
  for (const QString& l : lines)
    if (l.startsWith(start) && l.endsWith(end)) return true;
  return false;
}

}  // namespace

TEST(QtScreenMap, AskedItWritesTheWindowsControlsRowsAndPaintedPartsButNoPassword) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath("map");
  ::setenv("VESSA_SCREEN_MAP", file.toLocal8Bit().constData(), 1);
  App();
  ASSERT_TRUE(vr::ScreenMapOn());
  vr::StartScreenMap();

  QWidget window;
  window.setObjectName("Form1");
  window.setWindowTitle("Orders\tand totals");
  window.setGeometry(40, 50, 400, 300);
  auto* name = new QLineEdit("two\nlines \\ here", &window);
  name->setObjectName("NameEdit");
  name->setGeometry(10, 10, 200, 22);
  auto* password = new QLineEdit("s3cret-word", &window);
  password->setObjectName("PasswordEdit");
  password->setEchoMode(QLineEdit::Password);
  password->setGeometry(10, 40, 200, 22);
  auto* list = new QListWidget(&window);
  list->setObjectName("Sources");
  list->setGeometry(10, 70, 200, 100);
  list->addItems({"Orders", "Customers"});
  list->setCurrentRow(1);
  auto* painted = new QWidget(&window);
  painted->setObjectName("PageView");
  painted->setGeometry(220, 10, 100, 100);
  // One part on the control, one beyond its edge (not on screen).
  vr::SetScreenMapItems(*painted, {{QRect(5, 5, 20, 10), "band,selected", "Band1"},
                                   {QRect(150, 5, 20, 10), "object", "Memo9"}});
  window.show();
  QCoreApplication::processEvents();

  const QStringList lines = AskForMap(file);
  ASSERT_FALSE(lines.isEmpty());
  const QString all = lines.join('\n');
  EXPECT_TRUE(Has(lines, "window\t", "\tOrders\\tand totals")) << all.toStdString();
  EXPECT_TRUE(Has(lines, "widget\t1\tQLineEdit\tNameEdit\t", "\ttwo\\nlines \\\\ here")) << all.toStdString();
  EXPECT_TRUE(Has(lines, "widget\t1\tQLineEdit\tPasswordEdit\t", "\t")) << all.toStdString();
  EXPECT_FALSE(all.contains("s3cret-word"));
  EXPECT_TRUE(Has(lines, "item\t1\tQListWidget\tSources\t", "\tOrders")) << all.toStdString();
  EXPECT_TRUE(Has(lines, "item\t1\tQListWidget\tSources\t", "\tcurrent,selected\tCustomers")) << all.toStdString();
  // The painted part at its place on the screen.
  const QPoint at = painted->mapToGlobal(QPoint(5, 5));
  EXPECT_TRUE(lines.contains(QString("item\t1\tQWidget\tPageView\t%1\t%2\t20\t10\tband,selected\tBand1")
                                 .arg(at.x())
                                 .arg(at.y())))
      << all.toStdString();
  EXPECT_FALSE(all.contains("Memo9"));

  // Asked again, it writes the map of that moment.
  list->addItem("Totals");
  EXPECT_TRUE(Has(AskForMap(file), "item\t1\tQListWidget\tSources\t", "\tTotals"));
  ::unsetenv("VESSA_SCREEN_MAP");
}
