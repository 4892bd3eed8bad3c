// The text editor both memo editors share: layout, settings, the object's
// text and script in and out, OK with the script's compilation.
#include "designer/tools/TvrTextEditorForm.h"

#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <memory>

#include "designer/tools/CodeEditorTexts.h"
#include "designer/host/DesignerTexts.h"
#include "designer/tools/EditorGlyphs.h"
#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrBandView.h"
#include "engine/TvrInterpretator.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrView.h"
#include "output/forms/FormPlacement.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/graphics/FontSubstitution.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ModalResult.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/PlacedControl.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

constexpr int kToolBarHeight = 33;
constexpr int kSplitterHeight = 2;
constexpr int kDesignWidth = 432, kDesignHeight = 450;
constexpr int kScriptPanelHeight = 140;

// The splitter between text and script: reports presses and moves with the
// button down, in its own coordinates.
class TSplitterBar : public QWidget {
 public:
  using QWidget::QWidget;
  // Qt keeps sending moves to the pressed widget until the button is released, so a drag goes on
  // after the pointer leaves the 2-pixel bar and y can be negative or larger than its height.
  std::function<void(int y)> OnPress, OnMove;
  std::function<void()> OnRelease;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && OnPress) OnPress(e->position().toPoint().y());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    // A move event reports no single button, so the held ones are tested through buttons(), unlike
    // in the press handler.
    if ((e->buttons() & Qt::LeftButton) && OnMove) OnMove(e->position().toPoint().y());
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    if (OnRelease) OnRelease();
  }
};

QFrame* Line(QWidget* parent, const char* name) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  f->setFrameShape(QFrame::HLine);
  f->setFrameShadow(QFrame::Sunken);
  return f;
}

// A size of zero or less becomes 10, because QFont accepts only positive point sizes.
QFont ScreenFont(const AnsiString& face, int size) {
  QFont f(QString::fromStdString(SubstituteFontFamily(face)));
  f.setPointSize(size > 0 ? size : 10);
  return f;
}

}  // namespace

// The value is trimmed before the comparison; a text such as "yes" or "2" matches neither list and
// yields `def`.
bool ReadDesignerFlag(const char* name, bool def) {
  const AnsiString text = Trim(TPlacementKey(kDesignerSettingsKey, false).ReadText(name, ""));
  if (text == "1" || SameText(text, "True")) return true;
  if (text == "0" || SameText(text, "False")) return false;
  return def;
}

TScriptErrorPlace ParseScriptError(const AnsiString& error) {
  TScriptErrorPlace place;
  const size_t slash = error.find('/');
  if (slash == AnsiString::npos) return place;
  const size_t colon = error.find(':', slash);
  // With the slash at index 5 or before, slash - 5 would be zero or wrap around as an unsigned
  // number, so StrToInt gets an empty text instead.
  place.Line = StrToInt(Trim(error.size() > 5 && slash > 5 ? error.substr(5, slash - 5) : AnsiString()));
  // Without a colon the rest of the text is taken as the column.
  place.Column = StrToInt(Trim(error.substr(slash + 1, colon == AnsiString::npos ? AnsiString::npos : colon - slash - 1)));
  return place;
}

TvrTextEditorForm::TvrTextEditorForm(const char* name, QWidget* parent) : TvrObjEditorForm(parent) {
  setObjectName(name);
  setWindowTitle(ToQString(LoadLocaleStr(kTextEditorCaption)));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
  // The window is still hidden, so Qt holds the resize event back until it is shown. Relayout
  // therefore does not run here, while the panels it places are still null.
  resize(kDesignWidth, kDesignHeight);
  SplitterPos = kDesignHeight / 2;

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Bevel1 = Line(Panel1, "Bevel1");
  // `button` points at the form's own pointer member, so the loop below can both create the button
  // and store it there.
  struct B {
    TvrSpeedButton** button;
    const char* name;
    int x;
    TEditorGlyph glyph;
    int hint;
  };
  // The buttons are 24 pixels wide and touch within a group; an 8-pixel gap parts the groups.
  // InsDBBtn, for example, ends at 52 and CutBtn begins at 60.
  const B buttons[] = {
      {&InsExprBtn, "InsExprBtn", 4, TEditorGlyph::InsertExpression, kTextInsertExpression},
      {&InsDBBtn, "InsDBBtn", 28, TEditorGlyph::InsertField, kTextInsertDBField},
      {&CutBtn, "CutBtn", 60, TEditorGlyph::Cut, kTextCut},
      {&CopyBtn, "CopyBtn", 84, TEditorGlyph::Copy, kTextCopy},
      {&PasteBtn, "PasteBtn", 108, TEditorGlyph::Paste, kTextPaste},
      {&WordWrapBtn, "WordWrapBtn", 140, TEditorGlyph::WordWrap, kTextWordWrap},
      {&ScriptBtn, "ScriptBtn", 164, TEditorGlyph::Script, kTextShowScript},
      {&CancelBtn, "CancelBtn", 196, TEditorGlyph::Cancel, kTextCancel},
      {&OkBtn, "OkBtn", 220, TEditorGlyph::Ok, kTextOk},
  };
  for (const B& b : buttons) {
    auto* button = Placed(new TvrSpeedButton(Panel1), b.name, b.x, 6, 24, 24);
    button->SetFlat(true);
    button->SetGlyph(EditorGlyph(b.glyph));
    button->setToolTip(ToQString(LoadLocaleStr(b.hint)));
    *b.button = button;
  }
  // Word wrap and script are switches whose state other methods read with Down(). Each has its own
  // group index because the two choices are independent.
  WordWrapBtn->SetGroupIndex(1);
  WordWrapBtn->SetAllowAllUp(true);
  ScriptBtn->SetGroupIndex(2);
  ScriptBtn->SetAllowAllUp(true);
  ScriptBtn->SetDown(true);
  InsExprBtn->OnClick = [this](TvrSpeedButton*) { InsExprBtnClick(); };
  InsDBBtn->OnClick = [this](TvrSpeedButton*) { InsDBBtnClick(); };
  CutBtn->OnClick = [this](TvrSpeedButton*) { CutBtnClick(); };
  CopyBtn->OnClick = [this](TvrSpeedButton*) { CopyBtnClick(); };
  PasteBtn->OnClick = [this](TvrSpeedButton*) { PasteBtnClick(); };
  WordWrapBtn->OnClick = [this](TvrSpeedButton*) { WordWrapBtnClick(); };
  ScriptBtn->OnClick = [this](TvrSpeedButton*) { ScriptBtnClick(); };
  CancelBtn->OnClick = [this](TvrSpeedButton*) { CancelBtnClick(); };
  OkBtn->OnClick = [this](TvrSpeedButton*) { OkBtnClick(); };

  MemoPanel = new QWidget(this);
  MemoPanel->setObjectName("MemoPanel");
  Bevel2 = Line(MemoPanel, "Bevel2");
  Panel2 = Line(MemoPanel, "Panel2");
  M1 = new QPlainTextEdit(MemoPanel);
  M1->setObjectName("M1");
  M1->setLineWrapMode(QPlainTextEdit::NoWrap);
  M1->setFont(ScreenFont("MS Sans Serif", 10));
  // Only M1 is watched here. The script pane comes from the pure virtual ScriptWidget(), which
  // cannot be called during this constructor, so a derived class has to pass its pane to WatchPane
  // itself.
  WatchPane(M1);

  // The typed local is needed to set the callbacks, since the member Splitter is declared as a
  // plain QWidget.
  auto* splitter = new TSplitterBar(this);
  splitter->setObjectName("Splitter");
  splitter->OnPress = [this](int y) { SplitterPress(y); };
  splitter->OnMove = [this](int y) { SplitterMove(y); };
  splitter->OnRelease = [this] { dragging_ = false; };
  Splitter = splitter;
  ScriptPanel = new QWidget(this);
  ScriptPanel->setObjectName("ScriptPanel");
  scriptHeight_ = kScriptPanelHeight;
}

TvrTextEditorForm::~TvrTextEditorForm() = default;

void TvrTextEditorForm::WatchPane(QWidget* pane) { pane->installEventFilter(this); }

// ---- layout ---------------------------------------------------------------------

void TvrTextEditorForm::Relayout() {
  const int w = width(), h = height();
  Panel1->setGeometry(0, 0, w, kToolBarHeight);
  Bevel1->setGeometry(0, 0, w, 2);
  const int top = kToolBarHeight;
  // An object without text shows its script whatever the button says, otherwise the window would
  // have nothing to edit.
  const bool scriptShown = !hasText_ || ScriptBtn->Down();
  MemoPanel->setVisible(hasText_);
  Splitter->setVisible(hasText_ && scriptShown);
  ScriptPanel->setVisible(scriptShown);
  Splitter->setCursor(hasText_ && scriptShown ? Qt::SplitVCursor : Qt::ArrowCursor);
  if (!hasText_) {
    ScriptPanel->setGeometry(0, top, w, std::max(0, h - top));
  } else if (scriptShown) {
    // The limit is applied to a local, so a window made small for a while does not lose the chosen
    // scriptHeight_. The inner max keeps the upper bound from going below 0, which std::clamp does
    // not allow.
    const int sh = std::clamp(scriptHeight_, 0, std::max(0, h - top - kSplitterHeight));
    ScriptPanel->setGeometry(0, h - sh, w, sh);
    Splitter->setGeometry(0, h - sh - kSplitterHeight, w, kSplitterHeight);
    // With a height of 450 and a script height of 140, the script starts at 310, the splitter at
    // 308, and the text fills the 275 pixels from 33 down.
    MemoPanel->setGeometry(0, top, w, std::max(0, h - sh - kSplitterHeight - top));
  } else {
    MemoPanel->setGeometry(0, top, w, std::max(0, h - top));
  }
  Bevel2->setGeometry(0, 0, MemoPanel->width(), 2);
  Panel2->setGeometry(0, 2, MemoPanel->width(), 2);
  M1->setGeometry(0, 4, MemoPanel->width(), std::max(0, MemoPanel->height() - 4));
  // This comes last because the derived class fits its pane into ScriptPanel, whose size is
  // settled only now.
  PlaceScriptPane();
}

void TvrTextEditorForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // A script pane that would leave less than 40 pixels of the window is cut to half the height: at
  // 170 a script of 140 becomes 85, at 180 it stays. The new value is kept, so enlarging the
  // window again does not bring the old one back.
  if (hasText_ && ScriptBtn->Down() && height() - 40 < scriptHeight_) scriptHeight_ = height() / 2;
  Relayout();
}

void TvrTextEditorForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // ShowEditor picks ActiveEditor before it calls exec(), so the focus goes to the right pane as
  // the window appears.
  if (ActiveEditor) ActiveEditor->setFocus(Qt::OtherFocusReason);
}

void TvrTextEditorForm::SplitterPress(int y) {
  dragging_ = true;
  dragStartY_ = y;
}

void TvrTextEditorForm::SplitterMove(int y) {
  if (!dragging_) return;
  // y is in the splitter's own coordinates, which move with it.
  scriptHeight_ = std::max(0, scriptHeight_ + dragStartY_ - y);
  // Within the limits of Relayout the bar follows the pointer, so dragStartY_ stays valid for the
  // next move. Pressed at 1 and moved to -9, the script grows by 10, the bar rises by 10, and the
  // pointer is at 1 in it again.
  Relayout();
  SplitterPos = Splitter->y();
}

// ---- one edit ---------------------------------------------------------------------

void TvrTextEditorForm::ReadSettings() {
  TPlacementKey key(kDesignerSettingsKey, false);
  const AnsiString textFace = key.ReadText("TextFontName", "Arial");
  const int textSize = key.ReadInt("TextFontSize", 10);
  const AnsiString scriptFace = key.ReadText("ScriptFontName", "Courier New");
  const int scriptSize = key.ReadInt("ScriptFontSize", 10);
  SplitterPos = key.ReadInt("SplitterPos", 100);
  const bool useDefault = ReadDesignerFlag("UseDefaultFont", true);
  // View must be set before this point. A memo is shown in its own typeface when UseDefaultFont is
  // on, but at size 10 rather than its own size; other objects get the configured text font.
  auto* memo = dynamic_cast<TvrMemoView*>(View);
  if (memo && useDefault)
    M1->setFont(ScreenFont(memo->Font.Name, 10));
  else
    M1->setFont(ScreenFont(textFace, textSize));
  SetScriptFont(scriptFace, scriptSize);
}

int TvrTextEditorForm::ShowEditor(TvrView* view) {
  // The position is restored first because the script height below is computed from the window's
  // height.
  RestoreFormPosition(*this);
  View = view;
  hasText_ = !dynamic_cast<TvrControl*>(view) && !dynamic_cast<TvrBandView*>(view);
  M1->setLineWrapMode(WordWrapBtn->Down() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  // The text, one line per memo line.
  QStringList memoLines;
  for (int i = 0; i < view->Memo.Count(); ++i) memoLines << ToQString(view->Memo[i]);
  M1->setPlainText(memoLines.join('\n'));
  // StoreOnOk relies on this flag to tell whether the text was edited, so filling the pane must
  // not count as an edit.
  M1->document()->setModified(false);
  // The default script goes into the pane only, not into the object; StoreOnOk recognises it and
  // stores no script for it.
  if (view->Script.Empty()) {
    TStringList defaultScript;
    defaultScript.SetText(kDefaultScript);
    SetScriptLines(defaultScript);
  } else {
    SetScriptLines(view->Script);
  }
  HideScriptError();
  ReadSettings();
  M1->setReadOnly(view->Restrictions & vrNoMemoEdit);
  SetScriptReadOnly(view->Restrictions & vrNoScriptEdit);
  // With a designer the insert buttons ask it; without one they wait.
  const bool designer = Engine().CurDesigner != nullptr;
  InsExprBtn->setEnabled(designer);
  InsDBBtn->setEnabled(designer);
  if (hasText_) {
    ScriptBtn->SetDown(ScriptVisible);
    // Inverse of the placement in Relayout: at height 450 and SplitterPos 100 the script gets 348
    // pixels, which puts the splitter back at 100.
    scriptHeight_ = std::max(0, height() - SplitterPos - kSplitterHeight);
  } else {
    ScriptBtn->SetDown(true);
  }
  Relayout();
  ActiveEditor = hasText_ ? static_cast<QWidget*>(M1) : ScriptWidget();
  M1->moveCursor(QTextCursor::Start);
  M1->ensureCursorVisible();

  // exec() returns when OkBtnClick or CancelBtnClick calls done(). Nothing has been written to the
  // object until then, so cancelling needs no undo.
  const int result = exec() == QDialog::Accepted ? mrOk : mrCancel;
  if (result == mrOk) StoreOnOk();
  // Skipped for objects without text, whose button is forced down and says nothing about the
  // user's choice.
  if (hasText_) ScriptVisible = ScriptBtn->Down();
  // The splitter's place and the window's position are saved after a cancel as well.
  TPlacementKey(kDesignerSettingsKey, true).WriteInt("SplitterPos", SplitterPos);
  SaveFormPosition(*this);
  View = nullptr;
  return result;
}

void TvrTextEditorForm::StoreOnOk() {
  // BeforeChange has to come before the first write to View, while the object still holds its old
  // state.
  if (TvrReportDesigner* designer = Engine().CurDesigner) designer->BeforeChange();
  M1->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The text: when it was edited (an untouched one keeps the object's bytes
  // as they were, whatever they are).
  if (M1->document()->isModified()) {
    AnsiString text;
    // The conversion goes to a local before the memo is cleared, so if it throws, the object keeps
    // its lines.
    FromQStringRefusing(M1->toPlainText(), text);
    View->Memo.Clear();
    if (!text.empty()) {
      size_t start = 0;
      // The loop runs one step past the end to store the last line, which has no line break after
      // it. "a\n\nb" gives "a", "" and "b"; "a\n" gives "a" and "". An empty text gives no lines
      // at all.
      for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\n') {
          View->Memo.Add(text.substr(start, i - start));
          start = i + 1;
        }
    }
  }
  const TStringList script = ScriptLines();
  if (IsDefaultScript(script)) {
    if (!View->Script.Empty()) View->Script.Clear();
  } else {
    View->Script.Assign(script);
  }
}

// ---- the buttons -----------------------------------------------------------------------

void TvrTextEditorForm::OkBtnClick() {
  // The compiled lines are discarded; the compilation serves only to find errors.
  TStringList compiled, errors;
  std::unique_ptr<TvrInterpretator> own;
  TvrInterpretator* interpreter = Engine().GlobalInterpreter;
  // `own` keeps a temporary interpreter alive until the method returns; the engine's global one is
  // used when it exists and is not freed here.
  if (!interpreter) interpreter = (own = std::make_unique<TvrInterpretator>()).get();
  interpreter->PrepareScript(ScriptLines(), compiled, errors);
  if (errors.Empty()) {
    done(QDialog::Accepted);
    return;
  }
  TScriptErrorPlace place;
  // An error text without readable numbers is shown as a conversion error, and the window stays
  // open with the caret where it was.
  try {
    place = ParseScriptError(errors[0]);
  } catch (const EConvertError& e) {
    UiService().ShowError(LoadLocaleStr(kTextErrorCaption), e.Message());
    return;
  }
  ShowScriptError(errors, place);
}

void TvrTextEditorForm::CancelBtnClick() { done(QDialog::Rejected); }

void TvrTextEditorForm::InsertIntoActive(const AnsiString& text) {
  // insertPlainText replaces the selection, so an empty text would delete what is selected.
  if (text.empty()) return;
  if (ActiveEditor == M1) {
    // The read-only state of a QPlainTextEdit stops the user's typing but not insertions made by
    // code, hence the explicit test.
    if (!M1->isReadOnly()) M1->insertPlainText(ToQString(text));
  } else {
    InsertIntoScript(text);
  }
}

void TvrTextEditorForm::InsExprBtnClick() {
  if (TvrReportDesigner* designer = Engine().CurDesigner) InsertIntoActive(designer->InsertExpression());
}

void TvrTextEditorForm::InsDBBtnClick() {
  // The test is needed although the button is disabled without a designer, because the Insert key
  // reaches this method through PaneKey directly.
  if (TvrReportDesigner* designer = Engine().CurDesigner) InsertIntoActive(designer->InsertDBField());
}

void TvrTextEditorForm::CutBtnClick() {
  // ActiveEditor changes only when a pane gains the focus, so it still names the last pane used if
  // the focus has gone elsewhere.
  if (ActiveEditor == M1)
    M1->cut();
  else
    ScriptClipboard('x');
}

void TvrTextEditorForm::CopyBtnClick() {
  if (ActiveEditor == M1)
    M1->copy();
  else
    ScriptClipboard('c');
}

void TvrTextEditorForm::PasteBtnClick() {
  if (ActiveEditor == M1)
    M1->paste();
  else
    ScriptClipboard('v');
}

void TvrTextEditorForm::WordWrapBtnClick() {
  M1->setLineWrapMode(WordWrapBtn->Down() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TvrTextEditorForm::ScriptBtnClick() {
  if (!hasText_) ScriptBtn->SetDown(true);  // the script cannot be hidden
  Relayout();
}

// ---- keys and focus of the panes -------------------------------------------------------

bool TvrTextEditorForm::PaneKey(QKeyEvent* key) {
  // The keypad modifier is masked out, so Insert on the keypad counts as a plain Insert.
  const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (mods & Qt::ControlModifier)) {
    OkBtnClick();
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    CancelBtnClick();
    return true;
  }
  // Only the bare key is taken; Shift+Insert and Ctrl+Insert go on to the pane, where they are
  // clipboard keys.
  if (key->key() == Qt::Key_Insert && mods == Qt::NoModifier) {
    InsDBBtnClick();
    return true;
  }
  return false;
}

bool TvrTextEditorForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == M1 || watched == ScriptWidget()) {
    if (event->type() == QEvent::FocusIn) ActiveEditor = static_cast<QWidget*>(watched);
    // Returning true keeps the key from the pane, so Ctrl+Enter adds no line break to the text.
    if (event->type() == QEvent::KeyPress && PaneKey(static_cast<QKeyEvent*>(event))) return true;
    // Ctrl+Enter is the editor's, not a shortcut of the pane.
    if (event->type() == QEvent::ShortcutOverride) {
      // Accepting the override makes Qt deliver the combination as an ordinary key press, which
      // then comes back through this filter to PaneKey.
      auto* key = static_cast<QKeyEvent*>(event);
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier))
        event->accept();
    }
  }
  return TvrObjEditorForm::eventFilter(watched, event);
}

}  // namespace vr
