// Text at the edge to Qt: what a user types or pastes becomes the system's
// text exactly, a character without a form is refused (never made "?"), and
// the clipboard carries the system's text both ways.
#include <gtest/gtest.h>

#include <QtGui/QClipboard>
#include <QtWidgets/QApplication>

#include "platform/rtl/Cp936.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/QtDisplay.h"
#include "platform/ui/QtText.h"

namespace {

void App() { vr::ProcessApplication("test"); }

TEST(QtText, RefusesOnlyCharactersWithoutAForm) {
  const struct {
    QString text;
    const char* utf8;  // what the system's text holds, as UTF-8
    bool whole;
  } cases[] = {
      {"plain", "plain", true},
      {QString::fromUtf8("中文 €"), "中文 €", true},
      {QString::fromUtf8("𠀀x"), "𠀀x", true},  // outside CP936: its four-byte form
      {QString(QChar(0xD800)) + "a" + QString(QChar(0xDC00)), "a", false},
      {QString::fromUtf8("說") + QChar(0xDFFF), "說", false},
  };
  for (const auto& c : cases) {
    AnsiString out = "stale";
    EXPECT_EQ(vr::FromQStringRefusing(c.text, out), c.whole) << c.utf8;
    EXPECT_EQ(out, vr::Utf8ToCp936(c.utf8)) << c.utf8;
    EXPECT_EQ(out.find('?'), AnsiString::npos) << c.utf8;
  }
}

TEST(Clipboard, CarriesTheSystemsText) {
  App();
  const AnsiString text = vr::Utf8ToCp936("第一行\r\n𠀀 and €");
  vr::SetClipboardText(text);
  EXPECT_EQ(vr::ClipboardText(), text);
  QApplication::clipboard()->setText(QString::fromUtf8("粘贴") + QChar(0xD800));
  EXPECT_EQ(vr::ClipboardText(), vr::Utf8ToCp936("粘贴"));
}

}  // namespace
