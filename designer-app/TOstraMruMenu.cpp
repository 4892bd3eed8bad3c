// The recently used files of a window.
#include "designer-app/TOstraMruMenu.h"

#include <QtWidgets/QMenu>

#include <algorithm>
#include <string>

#include "platform/rtl/Files.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {
// Holds the recent file names newest first and mirrors them to an INI section and to the sub-menu
// of ParentItem. Loading and adding both end by rebuilding the menu; writing the file is left to a
// separate SaveToIni call. IniFileName and ParentItem have to be set before LoadFromIni, or
// nothing is read or shown.
constexpr const char* kCountKey = "Count";
constexpr const char* kFileKey = "File_";
}  // namespace

TOstraMruMenu::TOstraMruMenu(QObject* owner) : QObject(owner) { setObjectName("OstraMruMenu"); }

void TOstraMruMenu::LoadFromIni() {
  Files_.clear();
  if (!IniFileName.empty() && FileExists(IniFileName)) {
    TIniFile ini(IniFileName);
    // The limit applies to keys, not to usable names: with Count 6 and MaxItems 4 only File_0 to
    // File_3 are read, and if one is empty three names remain.
    const int count = std::min(ini.ReadInteger(IniSection, kCountKey, 0), MaxItems);
    for (int i = 0; i < count; ++i) {
      const AnsiString f = ini.ReadString(IniSection, kFileKey + std::to_string(i), "");
      if (!f.empty()) Files_.push_back(f);
    }
  }
  RebuildItems();
}

void TOstraMruMenu::SaveToIni() {
  if (IniFileName.empty() || (Files_.empty() && !FileExists(IniFileName))) return;
  ForceDirectories(ExtractFileDir(IniFileName));
  TIniFile ini(IniFileName);
  // Erased first, or a list that became shorter would leave its old higher File_ keys behind.
  ini.EraseSection(IniSection);
  ini.WriteInteger(IniSection, kCountKey, static_cast<int>(Files_.size()));
  for (size_t i = 0; i < Files_.size(); ++i) ini.WriteString(IniSection, kFileKey + std::to_string(i), Files_[i]);
}

void TOstraMruMenu::AddFile(const AnsiString& fileName) {
  if (fileName.empty()) return;
  std::erase_if(Files_, [&](const AnsiString& f) { return SameText(f, fileName); });
  Files_.insert(Files_.begin(), fileName);
  // A negative MaxItems counts as 0, which empties the list.
  if (Files_.size() > static_cast<size_t>(std::max(MaxItems, 0))) Files_.resize(std::max(MaxItems, 0));
  RebuildItems();
}

void TOstraMruMenu::SelectFile(int index) {
  if (index < 0 || index >= static_cast<int>(Files_.size())) return;
  // A copy, since the handler may change Files_ and AddFile erases this very entry before
  // inserting the name again.
  const AnsiString chosen = Files_[index];
  if (OnSelectFile) OnSelectFile(chosen);
  AddFile(chosen);
}

void TOstraMruMenu::RebuildItems() {
  if (!ParentItem) return;
  QMenu* menu = ParentItem->menu();
  if (!menu) return;
  menu->clear();
  for (size_t i = 0; i < Files_.size(); ++i) {
    QAction* item = menu->addAction("&" + QString::number(i + 1) + " " + ToQString(Files_[i]));
    item->setObjectName("MruItem" + QString::number(i));
    // Chosen after the menu closes: the handler may replace the list.
    connect(item, &QAction::triggered, this, [this, i] { SelectFile(static_cast<int>(i)); }, Qt::QueuedConnection);
  }
}

}  // namespace vr
