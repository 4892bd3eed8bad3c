// TvrDialogForm.
#include "objects/forms/TvrDialogForm.h"

#include <QtCore/QDate>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <cmath>

#include "engine/EngineState.h"
#include "engine/TvrPage.h"
#include "engine/TvrReportBuild.h"
#include "objects/TvrStdControl.h"
#include "platform/graphics/FontSubstitution.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/qt/QtCanvas.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// A size of zero or less becomes 8 points, since QFont takes no point size below 1.
QFont ToQFont(const TFont& f) {
  QFont q(QString::fromStdString(SubstituteFontFamily(f.Name)));
  q.setPointSize(f.Size > 0 ? f.Size : 8);
  q.setBold(f.Style & fsBold);
  q.setItalic(f.Style & fsItalic);
  q.setUnderline(f.Style & fsUnderline);
  q.setStrikeOut(f.Style & fsStrikeOut);
  return q;
}

// Days between the system's day 0 (30 December 1899) and a Qt date.
const QDate kDayZero(1899, 12, 30);

// The key events a drop-down list handles itself.
class TKeyFilter : public QObject {
 public:
  // The filter's parent is the combo box it watches, so Qt frees it with that box.
  explicit TKeyFilter(TvrWinControl& control, QObject* parent) : QObject(parent), control_(control) {}
  // KeyDown's answer decides who gets the key: true swallows the event before the combo box sees
  // it, false lets the box handle it as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Delete) return control_.KeyDown(kKeyDelete);
    if (key == Qt::Key_Backspace) return control_.KeyDown(kKeyBack);
    return false;
  }

 private:
  TvrWinControl& control_;
};

}  // namespace

// The live widget of one control object.
class TvrDialogForm::Peer : public TvrControlPeer {
 public:
  // The widget belongs to its Qt parent, not to the peer. The link in c_.Peer is set before
  // Refresh copies the control's state into the new widget.
  Peer(TvrStdControl& object, QWidget* parent, TvrDialogRun& run) : object_(object), c_(object.Control()), run_(run) {
    object_.SyncBounds();
    widget_ = Make(parent);
    widget_->setObjectName(ToQString(object_.Name));
    c_.Peer = this;
    Refresh();
  }
  // The link is cut only while it still points here, so a peer that has since taken over the
  // control keeps its own.
  ~Peer() override {
    if (c_.Peer == this) c_.Peer = nullptr;
  }
  QWidget* Widget() const { return widget_; }
  const AnsiString& Name() const { return object_.Name; }

  // A change that Store itself is making is ignored here. Otherwise Refresh would rewrite the
  // widget in the middle of the user's input.
  void ControlChanged() override {
    if (!updating_) Refresh();
  }
  void SetFocus() override { widget_->setFocus(); }

 private:
  QWidget* Make(QWidget* parent) {
    // A check box or radio button clicked: the state, then the script.
    auto checked = [this](bool on) {
      // The state is stored before Click so that the script reads the new value. Click runs
      // outside Store, with updating_ false again, so what the script changes in this control does
      // reach the widget.
      Store([&] { c_.Checked = on; });
      c_.Click();
    };
    switch (c_.Kind) {
      case TvrControlKind::Label: return new QLabel(parent);
      case TvrControlKind::Edit: {
        auto* w = new QLineEdit(parent);
        QObject::connect(w, &QLineEdit::textEdited, [this](const QString& t) { Store([&] { c_.Text = FromQString(t); }); });
        return w;
      }
      case TvrControlKind::Memo: {
        auto* w = new QPlainTextEdit(parent);
        // textChanged also fires when Refresh calls setPlainText; Store drops that echo because
        // updating_ is set.
        QObject::connect(w, &QPlainTextEdit::textChanged, [this, w] {
          Store([&] { c_.Items.SetText(FromQString(w->toPlainText())); });
        });
        return w;
      }
      case TvrControlKind::Button: {
        auto* w = new QPushButton(parent);
        QObject::connect(w, &QPushButton::clicked, [this] {
          // The script runs first and ModalResult is read afterwards, so a script can still set or
          // clear the result that closes the window.
          c_.Click();
          // The platform's button closes its window with its result.
          if (c_.ModalResult != 0 && run_.Close) run_.Close(c_.ModalResult);
        });
        return w;
      }
      case TvrControlKind::CheckBox: {
        auto* w = new QCheckBox(parent);
        QObject::connect(w, &QCheckBox::clicked, checked);
        return w;
      }
      case TvrControlKind::RadioButton: {
        auto* w = new QRadioButton(parent);
        w->setAutoExclusive(false);  // each object keeps its own state
        QObject::connect(w, &QRadioButton::clicked, checked);
        return w;
      }
      case TvrControlKind::ListBox: {
        auto* w = new QListWidget(parent);
        // Moving through the list by keyboard stores the new index without running the script; a
        // mouse click on an item does run it.
        QObject::connect(w, &QListWidget::currentRowChanged, [this](int row) { Store([&] { c_.ItemIndex = row; }); });
        QObject::connect(w, &QListWidget::itemClicked, [this](QListWidgetItem*) { c_.Click(); });
        return w;
      }
      case TvrControlKind::ComboBox: {
        auto* w = new QComboBox(parent);
        w->installEventFilter(new TKeyFilter(c_, w));
        QObject::connect(w, QOverload<int>::of(&QComboBox::activated), [this](int row) {
          Store([&] {
            c_.ItemIndex = row;
            // Text takes the entry from Items, not the ItemDisplayText shown in the box; a row out
            // of range gives an empty text.
            c_.Text = row >= 0 && row < c_.Items.Count() ? c_.Items[row] : AnsiString();
          });
          c_.Click();
        });
        QObject::connect(w, &QComboBox::editTextChanged, [this, w](const QString& t) {
          if (!w->isEditable()) return;
          Store([&] {
            c_.Text = FromQString(t);
            c_.ItemIndex = w->currentIndex();
          });
        });
        return w;
      }
      case TvrControlKind::DateEdit: {
        auto* w = new QDateEdit(parent);
        w->setCalendarPopup(true);
        QObject::connect(w, &QDateEdit::dateChanged, [this](const QDate& d) {
          // The date is stored as whole days from day 0: 1 January 1900 becomes 2.
          Store([&] { c_.Date = static_cast<double>(kDayZero.daysTo(d)); });
        });
        return w;
      }
      case TvrControlKind::DBLookup: {
        auto* w = new QComboBox(parent);
        QObject::connect(w, QOverload<int>::of(&QComboBox::activated), [this](int row) {
          Store([&] {
            // Refresh fills lookupRows_ and the box together, so a box row is also an index into
            // lookupRows_.
            if (row >= 0 && row < static_cast<int>(lookupRows_.size())) {
              c_.KeyValue = lookupRows_[static_cast<size_t>(row)].first;
              c_.Text = lookupRows_[static_cast<size_t>(row)].second;
            }
          });
          c_.Click();
        });
        return w;
      }
    }
    // A kind not handled above still gets a plain widget, so widget_ is never null.
    return new QWidget(parent);
  }

  // Writes the user's input into the control without echoing it back.
  template <class F>
  void Store(F change) {
    // While updating_ is set the signal comes from Refresh or from a change already being stored,
    // and the control holds the right value.
    if (updating_) return;
    updating_ = true;
    change();
    updating_ = false;
  }

  // Rewrites the whole widget from the control, whichever property changed. updating_ stays set
  // throughout, because many of the setters below emit the same signals as user input.
  void Refresh() {
    updating_ = true;
    QWidget* w = widget_;
    w->setGeometry(c_.Left, c_.Top, c_.Width, c_.Height);
    w->setVisible(c_.Visible);
    w->setEnabled(c_.Enabled);
    w->setFont(ToQFont(c_.Font));
    QPalette pal = w->palette();
    // Labels paint with Window and WindowText, entry fields and lists with Base and Text, so both
    // pairs get the control's colours.
    pal.setColor(QPalette::Window, ToQColor(c_.Color));
    pal.setColor(QPalette::Base, ToQColor(c_.Color));
    pal.setColor(QPalette::WindowText, ToQColor(c_.Font.Color));
    pal.setColor(QPalette::Text, ToQColor(c_.Font.Color));
    w->setPalette(pal);
    const QString text = ToQString(c_.Text);
    switch (c_.Kind) {
      case TvrControlKind::Label: {
        auto* l = static_cast<QLabel*>(w);
        l->setText(text);
        l->setWordWrap(c_.WordWrap);
        l->setAlignment(c_.Alignment == 1 ? Qt::AlignRight : c_.Alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
        break;
      }
      case TvrControlKind::Edit: {
        auto* e = static_cast<QLineEdit*>(w);
        // setText moves the cursor to the end, so it is skipped when the text already matches.
        if (e->text() != text) e->setText(text);
        e->setReadOnly(c_.ReadOnly);
        break;
      }
      case TvrControlKind::Memo: {
        auto* m = static_cast<QPlainTextEdit*>(w);
        // The widget separates lines with "\n", so one final line break is dropped: "a\r\nb\r\n"
        // becomes "a\nb". Kept, it would show an extra empty line and make the comparison below
        // fail each time.
        const QString lines = ToQString(c_.Items.Text()).replace("\r\n", "\n");
        QString shown = lines.endsWith('\n') ? lines.left(lines.size() - 1) : lines;
        if (m->toPlainText() != shown) m->setPlainText(shown);
        m->setReadOnly(c_.ReadOnly);
        break;
      }
      case TvrControlKind::Button: {
        auto* b = static_cast<QPushButton*>(w);
        b->setText(text);
        b->setDefault(c_.Default);
        // Push buttons in a dialog are auto-default by default, and Enter would press the focused
        // one. With that off, Enter goes to the button marked Default.
        b->setAutoDefault(false);
        break;
      }
      case TvrControlKind::CheckBox:
      case TvrControlKind::RadioButton: {
        auto* b = static_cast<QAbstractButton*>(w);
        b->setText(text);
        b->setChecked(c_.Checked);
        // Alignment 0 puts the text to the left of the mark, which Qt does by mirroring the
        // layout.
        b->setLayoutDirection(c_.Alignment == 0 ? Qt::RightToLeft : Qt::LeftToRight);
        break;
      }
      case TvrControlKind::ListBox: {
        auto* l = static_cast<QListWidget*>(w);
        // Clearing moves the current row to -1. Without updating_ that signal would overwrite
        // ItemIndex before setCurrentRow reads it.
        l->clear();
        for (int i = 0; i < c_.Items.Count(); ++i) l->addItem(ToQString(c_.Items[i]));
        l->setCurrentRow(c_.ItemIndex);
        break;
      }
      case TvrControlKind::ComboBox: {
        auto* cb = static_cast<QComboBox*>(w);
        cb->clear();
        for (int i = 0; i < c_.Items.Count(); ++i) cb->addItem(ToQString(c_.ItemDisplayText(i)));
        cb->setEditable(c_.Style == csDropDown);
        cb->setCurrentIndex(c_.ItemIndex);
        // Typed text that matches no item goes in last, since both the refill and setting index -1
        // change the edit line.
        if (c_.Style == csDropDown && c_.ItemIndex < 0) cb->setEditText(text);
        break;
      }
      case TvrControlKind::DateEdit: {
        auto* d = static_cast<QDateEdit*>(w);
        d->setDisplayFormat(c_.DateFormat == 1 ? "dddd, d MMMM yyyy" : "yyyy-MM-dd");
        // Rounding down drops the time of day: 2.75 shows 1 January 1900, and -0.5 shows 29
        // December 1899.
        d->setDate(kDayZero.addDays(static_cast<qint64>(std::floor(c_.Date))));
        break;
      }
      case TvrControlKind::DBLookup: {
        auto* cb = static_cast<QComboBox*>(w);
        cb->clear();
        lookupRows_ = c_.LookupRows();
        int current = -1;
        for (size_t i = 0; i < lookupRows_.size(); ++i) {
          cb->addItem(ToQString(lookupRows_[i].second));
          // Keys are compared as text, so a number and its written form match. With duplicate keys
          // the last row wins; a null or empty KeyValue leaves the box without a choice.
          if (!c_.KeyValue.IsNullOrEmpty() && lookupRows_[i].first.AsString() == c_.KeyValue.AsString())
            current = static_cast<int>(i);
        }
        cb->setCurrentIndex(current);
        break;
      }
    }
    updating_ = false;
  }

  TvrStdControl& object_;
  TvrWinControl& c_;
  TvrDialogRun& run_;
  QWidget* widget_ = nullptr;
  bool updating_ = false;
  std::vector<std::pair<Variant, AnsiString>> lookupRows_;
};

TvrDialogForm::TvrDialogForm(TvrPage& page, TvrDialogRun& run, QWidget* parent) : QDialog(parent), run_(run) {
  setObjectName("DialogForm");
  setWindowTitle(ToQString(page.Caption));
  setGeometry(page.DialogLeft, page.DialogTop, page.DialogWidth, page.DialogHeight);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ToQColor(page.Color));
  setPalette(pal);
  // Objects of the page that are not controls get no peer. The widgets are created in list order,
  // which also sets their stacking and tab order.
  for (int i = 0; i < page.ObjectList.Count(); ++i)
    if (auto* c = dynamic_cast<TvrStdControl*>(page.ObjectList[i]))
      peers_.push_back(std::make_unique<Peer>(*c, this, run));
  run_.Close = [this](int result) { done(result); };
}

// Close captures this window, so it is emptied before the window goes. The peers then unlink
// themselves from their controls, while Qt deletes the widgets later as children of the dialog.
TvrDialogForm::~TvrDialogForm() {
  run_.Close = nullptr;
  peers_.clear();
}

QWidget* TvrDialogForm::ControlWidget(const char* objectName) const {
  for (const auto& p : peers_)
    if (SameText(p->Name(), AnsiString(objectName))) return p->Widget();
  return nullptr;
}

// Renders through a temporary peer in a host widget that is never shown. A control that already
// has a peer is refused, because the temporary one would take over its link and then clear it.
// Empty rectangles and sides over 4000 are refused as well.
bool TvrDialogForm::PaintControl(TvrStdControl& object, TCanvas& canvas, const TRect& rect) {
  if (object.Control().Peer || rect.Width() <= 0 || rect.Height() <= 0 || rect.Width() > 4000 ||
      rect.Height() > 4000)
    return false;
  TvrDialogRun run;
  QWidget host;
  host.resize(rect.Width(), rect.Height());
  // Declared after the host so that it is destroyed first, while its widget still exists. The
  // local run has no window to close.
  Peer peer(object, &host, run);
  QWidget* w = peer.Widget();
  // Refresh placed the widget at the control's own position and visibility; here it must fill the
  // host from the corner and show even when the control is hidden.
  w->setGeometry(0, 0, rect.Width(), rect.Height());
  w->setVisible(true);
  QImage image(rect.Width(), rect.Height(), QImage::Format_ARGB32);
  image.fill(ToQColor(object.Control().Color));
  w->render(&image);
  TBitmap bitmap;
  bitmap.SetSize(rect.Width(), rect.Height());
  for (int y = 0; y < rect.Height(); ++y) {
    const auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    // Both sides hold one 32-bit value per pixel, so a row is copied without conversion.
    std::copy(line, line + rect.Width(), bitmap.Bits() + static_cast<size_t>(y) * rect.Width());
  }
  canvas.DrawBitmap(rect, bitmap);
  return true;
}

void InstallQtDialogPages() {
  ControlPainter() = [](TvrStdControl& object, TCanvas& canvas, const TRect& rect) {
    return TvrDialogForm::PaintControl(object, canvas, rect);
  };
  DialogWindowHook() = [](TvrPage& page, TvrDialogRun& run) {
    // The form lives just for this call, so its controls are unlinked from their widgets before
    // the build goes on.
    TvrDialogForm form(page, run);
    const int result = form.exec();
    // Closed by the window's own close box: cancel.
    return result == QDialog::Rejected && run.ModalResult == 0 ? 2 : result;
  };
}

}  // namespace vr
