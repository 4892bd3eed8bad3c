// QtScreenMap: where a program's windows and controls are on the screen,
// written to a file when asked, for a test that drives the program from
// outside with real X input (the mouse and keys of xdotool) as a person
// would. It is what a screen reader learns of the windows: their titles,
// the controls with their texts, the rows of lists and trees, the commands
// of menus, tool bars and tab bars, each with its place on the screen.
//
// Off unless the program starts with VESSA_SCREEN_MAP=<file>. Then, while
// the program runs (its own event loops and every modal one), whenever a
// file <file>.ask appears the map is written to <file> whole (through a
// temporary file and a rename) and <file>.ask is removed: the asker waits
// for the .ask file to go and reads a map of that moment.
//
// The map is UTF-8 text, one entry a line, fields separated by tabs:
//   window  WINID  CLASS  NAME  X  Y  W  H  STATE  TITLE
//   widget  DEPTH  CLASS  NAME  X  Y  W  H  STATE  TEXT
//   item    DEPTH  CLASS  NAME  X  Y  W  H  STATE  TEXT
// in screen pixels (a window with its frame). A window's entries follow it,
// children after their parent (DEPTH counts from 1 below the window; an
// item's is its widget's). STATE is a list of words joined by commas, "-"
// for none: a window's "active", "modal", "popup"; a widget's "focus",
// "checked", "disabled". An item is a part of the widget before it: a cell
// of a list, table or tree row ("current", "selected", "checked" or
// "unchecked"), a tab ("current" or "tab"), a menu or menu-bar command
// ("enabled" or "disabled", with "checked" and "submenu"), or what a
// painted control says it shows (SetScreenMapItems), as far as each is on
// screen. A password box's text is never written. Tabs, newlines and
// backslashes in texts are written as \t, \n and \\.
#pragma once

#include <QtCore/QRect>
#include <QtCore/QString>

#include <vector>

#include "platform/ui/QtForward.h"

namespace vr {

// Whether the program writes a map (VESSA_SCREEN_MAP is set).
bool ScreenMapOn();

// Starts answering the asks; a program calls it once its application
// exists. Does nothing when the map is off.
void StartScreenMap();

// What a painted control shows, for its map: each part's rectangle in the
// widget's coordinates, a kind word (its STATE column) and its text. The
// control calls it when it paints; nothing is kept when the map is off.
struct TScreenMapItem {
  QRect Rect;
  QString Kind;
  QString Text;
};
void SetScreenMapItems(QWidget& widget, const std::vector<TScreenMapItem>& items);

}  // namespace vr
