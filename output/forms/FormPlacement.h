// Placement of whole forms and the registry keys of placement: a form keeps
// its bounds and whether it was maximized under
// Software\VessaReports\Form\<form name> (XPosition, YPosition, Width,
// Height, Maximized), every value a string: integers as decimal text,
// booleans as "0" or "1".
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TRegistry.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include "platform/ui/QtForward.h"

namespace vr {

// Registry key below which tool bars and forms keep their placement.
constexpr const char* kPlacementRegistryRoot = "Software\\VessaReports";

// One key below Software\VessaReports, for reading and writing the string
// values of placement. Reading a missing key or value gives the default;
// writing creates the key.
class TPlacementKey {
 public:
  explicit TPlacementKey(const AnsiString& subKey, bool forWriting);
  int ReadInt(const char* name, int def);
  bool ReadBool(const char* name, bool def);
  AnsiString ReadText(const char* name, const AnsiString& def);
  void WriteInt(const char* name, int value);
  void WriteBool(const char* name, bool value);
  void WriteText(const char* name, const AnsiString& value);

 private:
  TRegistry reg_;
  bool open_;
};

// The component name of a widget (its object name) as the system's text.
AnsiString ComponentName(const QWidget& w);

// Where a window's frame starts as the window system has it now (a
// control: its place in its parent). The widget's own copy of its frame
// is learnt only with its next move, so right after the window manager
// framed it the widget can still take its frame for its client.
QPoint FramePlace(const QWidget& w);
// A window keeps its frame's place (FramePlace) and its client's size; a
// control inside a window its bounds.
void SaveFormPosition(QWidget& form);
// A stored Maximized of "0" makes the form normal ("1" leaves its state as
// it is); then the stored bounds are applied. A window's place is brought
// onto the screen (OnScreen); a window never placed keeps the place its
// owner gave it and takes the stored size.
void RestoreFormPosition(QWidget& form);

// A window's frame rectangle moved (and, when larger, shrunk) into the room
// of the screen it lies on (the primary screen when none): the available
// area, without panels.
QRect OnScreen(const QRect& frame);
// Puts a window's frame at that place with that client size, on screen; a
// window not yet framed by the window manager is brought onto the screen
// again once its frame is known.
void PlaceWindow(QWidget& form, QPoint frameTopLeft, QSize size);
// Whether the form's place is stored.
bool HasStoredPosition(const QWidget& form);

}  // namespace vr
