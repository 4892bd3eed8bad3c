// Form placement and the placement keys.
#include "output/forms/FormPlacement.h"

#include <QWidget>

#include "platform/rtl/Cp936.h"

namespace vr {

TPlacementKey::TPlacementKey(const AnsiString& subKey, bool forWriting) {
  AnsiString path = kPlacementRegistryRoot;
  path += '\\';
  path += subKey;
  open_ = reg_.OpenKey(path, forWriting);
}

int TPlacementKey::ReadInt(const char* name, int def) {
  if (!open_ || !reg_.ValueExists(name)) return def;
  return StrToIntDef(reg_.ReadString(name), def);
}

bool TPlacementKey::ReadBool(const char* name, bool def) { return ReadInt(name, def ? 1 : 0) != 0; }

AnsiString TPlacementKey::ReadText(const char* name, const AnsiString& def) {
  if (!open_ || !reg_.ValueExists(name)) return def;
  return reg_.ReadString(name);
}

void TPlacementKey::WriteInt(const char* name, int value) { WriteText(name, IntToStr(value)); }
void TPlacementKey::WriteBool(const char* name, bool value) { WriteText(name, value ? "1" : "0"); }
void TPlacementKey::WriteText(const char* name, const AnsiString& value) {
  if (open_) reg_.WriteString(name, value);
}

AnsiString ComponentName(const QWidget& w) { return Utf8ToCp936Lossy(w.objectName().toStdString()); }

void SaveFormPosition(QWidget& form) {
  TPlacementKey key("Form\\" + ComponentName(form), true);
  const QRect r = form.geometry();
  key.WriteInt("XPosition", r.x());
  key.WriteInt("YPosition", r.y());
  key.WriteInt("Width", r.width());
  key.WriteInt("Height", r.height());
  key.WriteBool("Maximized", form.isMaximized());
}

void RestoreFormPosition(QWidget& form) {
  TPlacementKey key("Form\\" + ComponentName(form), false);
  if (!key.ReadBool("Maximized", true)) form.setWindowState(form.windowState() & ~Qt::WindowMaximized);
  const QRect r = form.geometry();
  const int width = key.ReadInt("Width", r.width()), height = key.ReadInt("Height", r.height());
  const int top = key.ReadInt("YPosition", r.y()), left = key.ReadInt("XPosition", r.x());
  // The bounds become the normal ones; a form left maximized stays so.
  const Qt::WindowStates state = form.windowState();
  form.setGeometry(left, top, width, height);
  if (form.windowState() != state) form.setWindowState(state);
}

}  // namespace vr
