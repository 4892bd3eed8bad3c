// Fuzz target of the project tree's folders built from the folder paths of
// a project file's reports and data sources.
//
// The input is one path a line (CP936 bytes, parts joined by '.'), as the
// "Path" attributes give them; each is added under a section node of a real
// tree widget (offscreen), as the main window fills its tree. The promise:
// every path ends on a node whose parts, read back up to the section, give
// that path; no node has two sub-folders of one name; and the tree is freed
// whole, however deep or wide the paths make it.
#include <QApplication>
#include <QTreeWidget>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "designer-app/TProjectFolderTree.h"
#include "fuzz/FuzzReader.h"
#include "platform/ui/QtDisplay.h"
#include "platform/ui/QtText.h"

using namespace vr;
using fuzzing::Check;

namespace {

// The parts from the section down to the node.
QStringList PartsOf(const QTreeWidgetItem* node, const QTreeWidgetItem* section) {
  QStringList parts;
  for (; node && node != section; node = node->parent()) parts.prepend(node->text(0));
  return parts;
}

// The parts a path names (each converted on its own, as the tree shows it).
QStringList PartsOf(const AnsiString& path) {
  QStringList parts;
  size_t start = 0;
  for (;;) {
    const size_t dot = path.find('.', start);
    parts << ToQString(path.substr(start, dot == AnsiString::npos ? AnsiString::npos : dot - start));
    if (dot == AnsiString::npos) return parts;
    start = dot + 1;
  }
}

bool NamesDistinct(const QTreeWidgetItem* node) {
  std::set<QString> names;
  for (int i = 0; i < node->childCount(); ++i)
    if (!names.insert(node->child(i)->text(0)).second || !NamesDistinct(node->child(i))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QApplication* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return &vr::ProcessApplication("fuzz_project_tree");
  }();
  (void)app;
  QTreeWidget tree;
  auto* section = new QTreeWidgetItem(QStringList("reports"));
  tree.addTopLevelItem(section);
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const AnsiString path = text.substr(start, end - start);
    start = end + 1;
    QTreeWidgetItem* node = AddFolderPath(
        section, path, [](QTreeWidgetItem* parent, const QString& part) { return new QTreeWidgetItem(parent, QStringList(part)); },
        [](QTreeWidgetItem* folder) { folder->setData(0, Qt::UserRole, 1); });
    Check(node != nullptr);
    if (path.empty()) Check(node == section);
    else Check(PartsOf(node, section) == PartsOf(path));
  }
  Check(NamesDistinct(section));
  return 0;
}
