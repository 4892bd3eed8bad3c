// The one service through which the system asks the user something: message
// boxes, input boxes, folder selection and the error dialog.
//
// Programs with a screen install the Qt implementation (platform/ui); without
// one (the batch tool, the server, CI) the headless service answers each
// question with its default at once and never blocks. Tests queue answers
// with ScriptedAnswers and read back what was asked.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vr {

// Buttons and results of message boxes, with the platform's values.
enum : int {
  MB_OK = 0x00,
  MB_OKCANCEL = 0x01,
  MB_ABORTRETRYIGNORE = 0x02,
  MB_YESNOCANCEL = 0x03,
  MB_YESNO = 0x04,
  MB_RETRYCANCEL = 0x05,
  MB_YESNOCANCELALL = 0x07,  // Yes, No, Cancel and All
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7, IDALL = 8 };

// One question the service was asked (CP936 texts), for tests and logs.
struct TUiQuestion {
  AnsiString Kind;  // "message", "input", "folder", "error"
  AnsiString Caption;
  AnsiString Text;
  int Flags = 0;
};

class TUiService {
 public:
  virtual ~TUiService() = default;
  virtual bool HasScreen() const = 0;
  // A message box; returns the button chosen (IDOK, IDYES, ...).
  virtual int MessageBox(const AnsiString& text, const AnsiString& caption, int flags) = 0;
  // An input box; true and the entered text on OK, false on Cancel.
  virtual bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value) = 0;
  // A folder chooser; true and the chosen folder on OK. `canAccept`, when
  // given, is asked for every folder the user selects and enables OK.
  using TFolderCheck = std::function<bool(const AnsiString& path)>;
  virtual bool SelectFolder(const AnsiString& title, AnsiString& path, const TFolderCheck& canAccept = nullptr) = 0;
  // The error dialog of the system (a message that the user closes).
  virtual void ShowError(const AnsiString& caption, const AnsiString& message) = 0;
};

// The default button of a message box's flags (what a headless answer is).
int DefaultMessageBoxAnswer(int flags);

// Answers every question with its default without blocking.
class THeadlessUiService : public TUiService {
 public:
  bool HasScreen() const override { return false; }
  int MessageBox(const AnsiString& text, const AnsiString& caption, int flags) override;
  bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value) override;
  bool SelectFolder(const AnsiString& title, AnsiString& path, const TFolderCheck& canAccept = nullptr) override;
  void ShowError(const AnsiString& caption, const AnsiString& message) override;
};

// Answers from a queue (falling back to the defaults when it runs dry) and
// records every question.
class TScriptedUiService : public THeadlessUiService {
 public:
  struct Answer {
    int Button = IDOK;     // for message boxes; IDOK/IDCANCEL for the others
    AnsiString Text;       // for input boxes and folders
  };
  std::deque<Answer> Answers;
  std::vector<TUiQuestion> Asked;
  int MessageBox(const AnsiString& text, const AnsiString& caption, int flags) override;
  bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value) override;
  bool SelectFolder(const AnsiString& title, AnsiString& path, const TFolderCheck& canAccept = nullptr) override;
  void ShowError(const AnsiString& caption, const AnsiString& message) override;
};

// The service installed in the current engine context (the headless one
// until a program, a run or a test installs another there).
TUiService& UiService();
// Installs a service in the current context and returns the previous one.
std::unique_ptr<TUiService> InstallUiService(std::unique_ptr<TUiService> service);

}  // namespace vr
