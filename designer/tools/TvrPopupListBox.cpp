// The popup value list of the object inspector.
#include "designer/tools/TvrPopupListBox.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace vr {

namespace {

constexpr int kDesignWidth = 115, kDesignHeight = 63;

// Every row is kPopupItemHeight pixels high, whatever the font asks.
class TFixedRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kPopupItemHeight};
  }
};

}  // namespace

TvrPopupListBox::TvrPopupListBox(QWidget* owner) : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint) {
  setObjectName("vrPopupListBox");
  resize(kDesignWidth, kDesignHeight);
  ListBox = new QListWidget(this);
  ListBox->setObjectName("ListBox");
  ListBox->setFrameShape(QFrame::Box);  // flat, no 3-D border
  ListBox->setLineWidth(1);
  ListBox->setUniformItemSizes(true);
  ListBox->setItemDelegate(new TFixedRowDelegate(ListBox));
  ListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QFont f = ListBox->font();
  f.setPixelSize(kPopupItemHeight - 1);
  ListBox->setFont(f);
  ListBox->setMinimumSize(1, 1);
}

// The list fills the window, whatever size the owner gives it (a layout
// would hold the window to the list's own minimum width).
void TvrPopupListBox::mousePressEvent(QMouseEvent* event) {
  // A press outside a popup closes it and is then passed on to the widget
  // under the mouse, unless told otherwise.
  const QPoint global = event->globalPosition().toPoint();
  const bool onToggle = ToggleButton && ToggleButton->isVisible() &&
                        QRect(ToggleButton->mapToGlobal(QPoint(0, 0)), ToggleButton->size()).contains(global);
  setAttribute(Qt::WA_NoMouseReplay, onToggle);
  QWidget::mousePressEvent(event);
}

void TvrPopupListBox::resizeEvent(QResizeEvent*) { ListBox->setGeometry(rect()); }

int TvrPopupListBox::IntegralHeight(int height) const {
  const int frame = 2 * ListBox->frameWidth();
  const int rows = std::max(1, (height - frame) / kPopupItemHeight);
  return rows * kPopupItemHeight + frame;
}

}  // namespace vr
