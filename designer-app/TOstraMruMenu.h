// TOstraMruMenu: the recently used files of a window, kept in an INI file
// and shown as the sub-menu of one menu item.
//
// The file holds one section (IniSection) with the keys Count (an integer)
// and File_0 .. File_<Count-1> (texts), most recent first. At most MaxItems
// files are kept. Adding a file puts it first; an entry of the same name,
// compared without regard to case, moves up instead of being repeated.
// Each menu item's caption is "&", the entry's number from 1, a blank and
// the full name. Choosing one runs OnSelectFile with the name and then adds
// the name, so it heads the list whether or not the handler could use it.
#pragma once

#include <functional>
#include <vector>

#include <QtCore/QObject>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TOstraMruMenu : public QObject {
 public:
  explicit TOstraMruMenu(QObject* owner);

  int MaxItems = 4;
  AnsiString IniFileName;
  AnsiString IniSection;
  // The item whose sub-menu lists the files (neither owned).
  QAction* ParentItem = nullptr;
  std::function<void(const AnsiString& fileName)> OnSelectFile;

  const std::vector<AnsiString>& Files() const { return Files_; }
  // Reads the list (entries past MaxItems and empty ones are dropped) and
  // rebuilds the items. A missing file gives an empty list.
  void LoadFromIni();
  // Writes the section anew (the folder made when missing); nothing when
  // the list is empty and there is no file yet.
  void SaveToIni();
  void AddFile(const AnsiString& fileName);
  // The entry's item was chosen.
  void SelectFile(int index);
  void RebuildItems();

 private:
  std::vector<AnsiString> Files_;
};

}  // namespace vr
