// What the tests of the code editors share: the designer's test start with
// the registry kept in a scratch folder of the test program (the editors
// read and write the designer's settings there, never the user's), keys and
// input-method text sent to a widget as a user's would arrive, and the
// fixture of Chinese text whose trail bytes are ASCII letters.
#pragma once

#include <QInputMethodEvent>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "designer/tests/DesignerTestStart.h"
#include "platform/data/TClientDataSet.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/tests/ScopedEnvironment.h"

namespace vr::testing {

// The registry file of this test program, in a folder of its own that goes
// when the program ends.
class TScratchConfig : public TFreshRegistry {
 public:
  TScratchConfig() : TFreshRegistry("/tmp/vessa-code-editors-XXXXXX") {}
  // Forgets every setting (a fresh user).
  void Clear() {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(Path()) / "VessaReports", ignored);
  }
};

inline TScratchConfig& ScratchConfig() {
  static TScratchConfig config;
  return config;
}

inline void StartCodeEditorTests() {
  ScratchConfig();
  StartDesignerTests();
}

// Keys as the keyboard sends them (through the widget's event filters).
inline void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(w, key, mods); }
inline void Keys(QWidget* w, Qt::Key key, int times, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  for (int i = 0; i < times; ++i) QTest::keyClick(w, key, mods);
}
// Makes the window the active one, as a user's click would, so that the
// focus moves inside it.
inline void Activate(QWidget& window) {
  window.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 2000));
}

// A click on a tool button, as the mouse gives it.
inline void Press(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center()); }
// ASCII text typed key by key.
inline void Type(QWidget* w, const char* text) { QTest::keyClicks(w, QString::fromLatin1(text)); }
// Text an input method commits (how Chinese text arrives), given as UTF-8.
inline void Commit(QWidget* w, const char* utf8) {
  QInputMethodEvent event;
  event.setCommitString(QString::fromUtf8(utf8));
  QApplication::sendEvent(w, &event);
}

// The system text of a UTF-8 literal.
inline AnsiString Sys(const char* utf8) { return Utf8ToCp936(utf8); }

// The data module's data sets the editors' field pickers list: Orders (Id
// and 名称, with orderRows) and Items (Qty), in that order.
inline void AddOrdersAndItems(TDataModule& root, std::vector<std::vector<Variant>> orderRows = {}) {
  auto* orders = new TClientDataSet(&root);
  orders->SetName("Orders");
  orders->SetData({{"Id", ftInteger}, {Sys("名称"), ftString, 20}}, std::move(orderRows));
  auto* items = new TClientDataSet(&root);
  items->SetName("Items");
  items->SetData({{"Qty", ftInteger}}, {});
}

// The fixture's lines: CP936 bytes, written by
//   printf '%s\n' 'x := 錯nd + 說unction;' '{題 begin } y'
//     "s := '長度' // 說明 begin" 'select 錯nd, "題" from t -- 開 where'
//     '/* 題 錯nd' 'end */ select' '說明開始結束' | iconv -f UTF-8 -t CP936
// (one command line)
// The trail bytes: 錯 E5 65 "e", 說 D5 66 "f", 題 EE 7D "}", 長 E9 4C "L",
// 開 E9 5F "_", 結 BD 59 "Y".
inline TStringList TrailByteFixture() {
  TStringList lines;
  lines.LoadFromFile(AnsiString(VESSA_TEST_DATA) + "/trail-bytes.txt");
  return lines;
}

}  // namespace vr::testing
