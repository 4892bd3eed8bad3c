// The headless and scripted user-interface services.
#include "platform/rtl/UiService.h"

#include "platform/rtl/TContextParts.h"

namespace vr {

// Answers questions to the user without a screen: the headless class replies at once with a
// default, while the scripted class first logs each question in Asked, then takes the front of
// Answers or falls back to the default. UiService() gives the current engine context's service,
// and InstallUiService swaps it and hands the old one back. The low four bits of a message box's
// flags pick a row of the button table and bits 8 to 11 its column: MB_YESNO | MB_DEFBUTTON2 is
// 0x104, so row 4, column 1, IDNO.
int DefaultMessageBoxAnswer(int flags) {
  int buttons = flags & 0x0F;
  int def = (flags & 0xF00) >> 8;  // 0 first, 1 second, 2 third button
  static const int order[][3] = {
      {IDOK, IDOK, IDOK},        {IDOK, IDCANCEL, IDCANCEL},  {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL},   {IDYES, IDNO, IDNO},         {IDRETRY, IDCANCEL, IDCANCEL},
      {IDOK, IDOK, IDOK},        {IDYES, IDNO, IDCANCEL},
  };
  if (buttons > 7) buttons = 0;
  if (def > 2) def = 0;
  return order[buttons][def];
}

int THeadlessUiService::MessageBox(const AnsiString&, const AnsiString&, int flags) {
  return DefaultMessageBoxAnswer(flags);
}

// Leaves the value untouched, so the text the caller put in beforehand counts as the one entered.
bool THeadlessUiService::InputQuery(const AnsiString&, const AnsiString&, AnsiString&) { return true; }

bool THeadlessUiService::SelectFolder(const AnsiString&, AnsiString&, const TFolderCheck&) { return false; }

void THeadlessUiService::ShowError(const AnsiString&, const AnsiString&) {}

int TScriptedUiService::MessageBox(const AnsiString& text, const AnsiString& caption, int flags) {
  Asked.push_back({"message", caption, text, flags});
  if (Answers.empty()) return THeadlessUiService::MessageBox(text, caption, flags);
  // Returned as queued, with no check that the flags offer this button.
  int r = Answers.front().Button;
  Answers.pop_front();
  return r;
}

bool TScriptedUiService::InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value) {
  Asked.push_back({"input", caption, prompt, 0});
  if (Answers.empty()) return THeadlessUiService::InputQuery(caption, prompt, value);
  Answer a = Answers.front();
  Answers.pop_front();
  if (a.Button != IDOK) return false;
  value = a.Text;
  return true;
}

bool TScriptedUiService::SelectFolder(const AnsiString& title, AnsiString& path, const TFolderCheck& canAccept) {
  Asked.push_back({"folder", title, path, 0});
  if (Answers.empty()) return false;
  Answer a = Answers.front();
  Answers.pop_front();
  if (a.Button != IDOK) return false;
  if (canAccept && !canAccept(a.Text)) return false;  // OK stayed disabled
  path = a.Text;
  return true;
}

// Takes nothing from Answers, so an error shown between two questions does not shift the queued
// replies.
void TScriptedUiService::ShowError(const AnsiString& caption, const AnsiString& message) {
  Asked.push_back({"error", caption, message, 0});
}

namespace {
// Per engine context: a program installs its service on the thread that
// shows its windows, a run or a test its scripted answers for its own
// reports; every other context answers headless.
struct TUiServicePart {
  std::unique_ptr<TUiService> Service = std::make_unique<THeadlessUiService>();
};
}  // namespace

static std::unique_ptr<TUiService>& Current() { return CurrentContextParts().Get<TUiServicePart>().Service; }

TUiService& UiService() { return *Current(); }

std::unique_ptr<TUiService> InstallUiService(std::unique_ptr<TUiService> service) {
  std::unique_ptr<TUiService> old = std::move(Current());
  // A null argument brings back the headless service, so UiService() still has an object to
  // dereference.
  Current() = service ? std::move(service) : std::make_unique<THeadlessUiService>();
  return old;
}

}  // namespace vr
