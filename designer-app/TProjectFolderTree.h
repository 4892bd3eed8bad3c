// The folders of the project tree. A report or a data source of the
// project file names its folder in its "Path" attribute: the folder's parts
// joined by '.' ("Sales.2026.Q1"); each part is one node of the tree, under
// the node of the section (reports, data sources), made when the first item
// of that folder is added and shared by every later one.
#pragma once

#include <functional>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

// Makes the node of one folder part under `parent`.
using TFolderNodeMaker = std::function<QTreeWidgetItem*(QTreeWidgetItem* parent, const QString& part)>;
// Told when a folder node gets its first sub-folder.
using TFolderParentMark = std::function<void(QTreeWidgetItem* folder)>;

// The node of the folder `path` under `section`, with the nodes of its
// parts made where missing (an empty path: the section itself).
QTreeWidgetItem* AddFolderPath(QTreeWidgetItem* section, const AnsiString& path, const TFolderNodeMaker& make,
                               const TFolderParentMark& becameParent);

}  // namespace vr
