// TQtPopupMenu: a Qt menu as the report objects fill it (their own items of
// the designer's context menus).
#pragma once

#include <QtWidgets/QMenu>

#include <functional>

#include "engine/DesignerHooks.h"
#include "platform/ui/QtText.h"

namespace vr {

class TQtPopupMenu : public TvrPopupMenu {
 public:
  explicit TQtPopupMenu(QMenu& menu) : menu_(menu) {}
  void AddSeparator() override { menu_.addSeparator(); }
  void AddCommand(const AnsiString& caption, std::function<void()> onClick) override {
    QAction* a = menu_.addAction(ToQString(caption));
    QObject::connect(a, &QAction::triggered, [onClick] {
      if (onClick) onClick();
    });
  }
  void AddCheck(const AnsiString& caption, bool checked, bool enabled,
                std::function<void(bool checked)> onClick) override {
    QAction* a = menu_.addAction(ToQString(caption));
    a->setCheckable(true);
    a->setChecked(checked);
    a->setEnabled(enabled);
    QObject::connect(a, &QAction::triggered, [onClick](bool on) {
      if (onClick) onClick(on);
    });
  }

 private:
  QMenu& menu_;
};

}  // namespace vr
