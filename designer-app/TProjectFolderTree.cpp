// The folders of the project tree.
#include "designer-app/TProjectFolderTree.h"

#include <QtWidgets/QTreeWidgetItem>

#include "platform/ui/QtText.h"

namespace vr {

// Walks the dotted path one tree level per part, reusing a child whose text matches exactly, case
// included. For "A.B" with only A present it finds A, calls becameParent on A, then has make add
// B. The node make returns must not be null, as the next part searches its children.
QTreeWidgetItem* AddFolderPath(QTreeWidgetItem* section, const AnsiString& path, const TFolderNodeMaker& make,
                               const TFolderParentMark& becameParent) {
  QTreeWidgetItem* at = section;
  if (!at || path.empty()) return at;
  size_t start = 0;
  for (;;) {
    const size_t dot = path.find('.', start);
    const QString part = ToQString(path.substr(start, dot == AnsiString::npos ? AnsiString::npos : dot - start));
    QTreeWidgetItem* found = nullptr;
    for (int i = 0; i < at->childCount() && !found; ++i)
      if (at->child(i)->text(0) == part) found = at->child(i);
    if (!found) {
      if (at != section && becameParent) becameParent(at);
      found = make(at, part);
    }
    at = found;
    if (dot == AnsiString::npos) break;
    start = dot + 1;
  }
  return at;
}

}  // namespace vr
