// TvrSnrForm: the designer's search-and-replace window. It finds the objects
// of the designer's current page (no other page) whose text or script holds a
// given text, lists them, and replaces that text in the chosen rows or in
// every object of the page.
//
// The designer window creates it once with itself and shows it from its
// Edit menu and tool bar; Close hides it, and it lives, hidden, until the
// designer goes.
//
// A scan (Search, Replace all) runs as a step loop on the main thread, driven
// by a zero-interval timer: each step looks at the next object of the
// current page, acts on it when it matches, and hands control back to the
// event loop, so the window stays responsive and Stop or Close can end it.
// The page's object count is read afresh at each step, and a scan whose page
// is no longer the designer's current page ends there.
//
// Texts are the system's CP936 bytes. The comparison without regard to case
// folds ASCII letters only and matches only at character boundaries, so a
// trail byte of a double-byte character is never taken for a letter nor
// replaced.
#pragma once

#include <QtWidgets/QWidget>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TDesignerWindow;
class TvrPage;
class TvrView;

// Text ids of the window.
inline constexpr int kTextSnrCaption = 55900, kTextSnrSearch = 55901, kTextSnrReplace = 55902,
                     kTextSnrStop = 55903, kTextSnrReplaceAll = 55904, kTextSnrClose = 55905,
                     kTextSnrIgnoreCase = 55906, kTextSnrInScript = 55907, kTextSnrInMemo = 55908,
                     kTextSnrClearResults = 55909;
// The result list's columns.
inline constexpr int kSnrColumnObject = 0, kSnrColumnID = 1, kSnrColumnMemo = 2, kSnrColumnScript = 3;

class TvrSnrForm : public QWidget {
 public:
  // The per-object operation of a scan.
  enum TSnrAction { saAddResult, saReplace };

  explicit TvrSnrForm(TDesignerWindow* designer);
  ~TvrSnrForm() override;

  TDesignerWindow* Designer;
  QLabel *Label1 = nullptr, *Label2 = nullptr;
  QComboBox *SearchCombo = nullptr, *ReplaceCombo = nullptr;
  QCheckBox *CaseBox = nullptr, *ScriptBox = nullptr, *MemoBox = nullptr;
  QPushButton *SearchBtn = nullptr, *ReplaceBtn = nullptr, *StopBtn = nullptr, *ReplAllBtn = nullptr,
              *CloseBtn = nullptr;
  QTreeWidget* ListView1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction *Search1 = nullptr, *Stop1 = nullptr, *Replace1 = nullptr, *ReplaceAll1 = nullptr,
          *ClearResults1 = nullptr;
  // An object was changed by the last operation.
  uint8_t Modified = 0;

  // True while a scan runs.
  bool Running() const;

  // ---- handlers ----
  void SearchBtnClick();
  void ReplaceBtnClick();
  void StopBtnClick();
  void ReplAllBtnClick();
  void CloseBtnClick();
  void ClearResults1Click();
  void ListView1DblClick();
  void CaseBoxClick();
  // The end of a scan.
  void ScanDone();

  // ---- the comparison pair ----
  // Whether `text` holds `what` (never for an empty `what`).
  static bool ContainsText(const AnsiString& text, const AnsiString& what, bool ignoreCase);
  // Every occurrence of `what` in `text` replaced with `with`.
  static AnsiString ReplaceText(const AnsiString& text, const AnsiString& what, const AnsiString& with,
                                bool ignoreCase);
  // The question asked before replacing; `all`: in every object of the page.
  static AnsiString ReplaceQuestion(const AnsiString& what, const AnsiString& with, bool all);

 protected:
  void closeEvent(QCloseEvent* e) override;
  // The result list is anchored on all sides below the controls.
  void resizeEvent(QResizeEvent* e) override;

 private:
  void StartScan(TSnrAction action);
  void ScanStep();
  void EndScan();
  void SetScanning(bool scanning);
  bool Matches(TvrView& v) const;
  void Perform(TvrView& v);
  void AddResult(TvrView& v);
  void ReplaceIn(TvrView& v);
  void MarkChanged(TvrView& v);
  void AddHistory();
  TvrView* FindByID(int id) const;
  AnsiString SearchText() const;
  AnsiString ReplacementText() const;

  bool ignoreCase_ = true;  // the pair CaseBox chose
  QTimer* stepTimer_ = nullptr;
  TvrPage* scanPage_ = nullptr;
  int scanIndex_ = 0;
  TSnrAction action_ = saAddResult;
};

}  // namespace vr
