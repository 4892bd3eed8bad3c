// Form placement and the placement keys.
#include "output/forms/FormPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QWidget>

#include <algorithm>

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

QPoint FramePlace(const QWidget& w) {
  if (!w.isWindow()) return w.geometry().topLeft();
  if (const QWindow* handle = w.windowHandle(); handle && w.isVisible()) return handle->framePosition();
  return w.frameGeometry().topLeft();
}

void SaveFormPosition(QWidget& form) {
  TPlacementKey key("Form\\" + ComponentName(form), true);
  const QPoint at = FramePlace(form);
  key.WriteInt("XPosition", at.x());
  key.WriteInt("YPosition", at.y());
  key.WriteInt("Width", form.width());
  key.WriteInt("Height", form.height());
  key.WriteBool("Maximized", form.isMaximized());
}

QRect OnScreen(const QRect& frame) {
  QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (!screen) screen = QGuiApplication::screenAt(frame.topLeft());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return frame;
  const QRect room = screen->availableGeometry();
  QRect r = frame;
  r.setWidth(std::min(r.width(), room.width()));
  r.setHeight(std::min(r.height(), room.height()));
  r.moveLeft(std::clamp(r.left(), room.left(), room.right() + 1 - r.width()));
  r.moveTop(std::clamp(r.top(), room.top(), room.bottom() + 1 - r.height()));
  return r;
}

namespace {

// Brings a window's frame onto the screen once the window manager has
// framed it (its margins are not known before): the first move or resize
// that shows a frame decides, then the watch goes.
class TOnScreenWhenFramed : public QObject {
 public:
  explicit TOnScreenWhenFramed(QWidget& form) : QObject(&form) {
    setObjectName(kWatchName);
    form.installEventFilter(this);
  }
  static constexpr const char* kWatchName = "OnScreenWhenFramed";

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    const QEvent::Type t = e->type();
    if (done_ || (t != QEvent::Move && t != QEvent::Resize && t != QEvent::Show)) return false;
    auto* form = static_cast<QWidget*>(watched);
    if (!form->isVisible() || form->isMaximized() || form->isFullScreen()) return false;
    const QRect frame = form->frameGeometry();
    const QSize margins = frame.size() - form->size();
    if (margins.isNull()) return false;  // not framed yet
    done_ = true;
    const QRect room = OnScreen(frame);
    if (room != frame) {
      form->resize(room.size() - margins);
      form->move(room.topLeft());
    }
    deleteLater();
    return false;
  }

 private:
  bool done_ = false;
};

}  // namespace

void PlaceWindow(QWidget& form, QPoint frameTopLeft, QSize size) {
  // The frame's margins, known once the window was shown; none before.
  const QSize margins = form.isWindow() && form.testAttribute(Qt::WA_WState_Created)
                            ? form.frameGeometry().size() - form.size()
                            : QSize(0, 0);
  const bool framed = !margins.isNull();
  const QRect frame = OnScreen(QRect(frameTopLeft, size + margins));
  form.resize(frame.size() - margins);
  form.move(frame.topLeft());
  // A window the window manager will frame: its frame, title bar included,
  // comes onto the screen once the margins are known.
  if (form.isWindow() && !framed && !(form.windowFlags() & Qt::FramelessWindowHint) &&
      !form.findChild<QObject*>(TOnScreenWhenFramed::kWatchName, Qt::FindDirectChildrenOnly))
    new TOnScreenWhenFramed(form);
}

bool HasStoredPosition(const QWidget& form) {
  TPlacementKey key("Form\\" + ComponentName(form), false);
  return key.ReadText("XPosition", "") != "" || key.ReadText("YPosition", "") != "";
}

void RestoreFormPosition(QWidget& form) {
  TPlacementKey key("Form\\" + ComponentName(form), false);
  if (!key.ReadBool("Maximized", true)) form.setWindowState(form.windowState() & ~Qt::WindowMaximized);
  const QRect r = form.geometry();
  const int width = key.ReadInt("Width", r.width()), height = key.ReadInt("Height", r.height());
  const bool placed = HasStoredPosition(form);
  // The bounds become the normal ones; a form left maximized stays so.
  const Qt::WindowStates state = form.windowState();
  if (!form.isWindow()) {
    form.setGeometry(key.ReadInt("XPosition", r.x()), key.ReadInt("YPosition", r.y()), width, height);
  } else if (placed) {
    // A window goes where it was, within the screen's room (a place kept
    // from a larger screen, or from beside another one, comes into view).
    PlaceWindow(form, QPoint(key.ReadInt("XPosition", form.x()), key.ReadInt("YPosition", form.y())),
                QSize(width, height));
  } else {
    // Never placed: where its owner put it, at its size.
    form.resize(width, height);
  }
  if (form.windowState() != state) form.setWindowState(state);
}

}  // namespace vr
