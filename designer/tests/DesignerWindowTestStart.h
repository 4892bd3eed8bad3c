// What the designer window's tests share: a real report with a real page
// (the engine's page, its objects and their own drawing), a real designer
// window made current as the engine makes it, shown offscreen, and message
// boxes answered from a queue. Pictures go under the build folder.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QImage>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "designer/window/TDesignerForm.h"
#include "designer/window/TDesignerSettings.h"
#include "platform/rtl/TRegistry.h"
#include "designer/page/TvrDesigner.h"
#include "designer/page/TvrDesignerPage.h"
#include "designer/dialogs/TvrPageForm.h"
#include "output/forms/TvrToolBar.h"
#include "platform/graphics/qt/QtCanvas.h"
#include "designer/tests/DesignerTestStart.h"
#include "engine/Registries.h"
#include "engine/TvrBandView.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrReport.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/UiService.h"
#include "platform/rtl/tests/ScopedScriptedUi.h"

namespace vr::testing {

class TDesignerWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartDesignerTests(); }

  void SetUp() override {
    saved_ = Engine();
    asked = ui_.emplace().Asked();
    report = std::make_unique<TvrReport>(&root);
    Engine().CurReport = report.get();
    page = &report->Pages.Add();
    page->UseMargins = 0;  // no margin frame unless a test asks
  }

  void TearDown() override {
    form.reset();
    windowEditors_.reset();
    Engine().CurDesigner = nullptr;
    report.reset();
    ui_.reset();
    Engine() = saved_;
  }

  // The window, current as the engine makes it, shown (a design run starts).
  // The run reads its settings from the test's own registry; unless a test
  // stored others, they are these: the grid of 8 (shown as asked) snapped
  // to, no editor after an insert, frames only while moving, the plain text
  // editor.
  TDesignerForm& Open(bool grid = false) {
    if (!TDesignerSettingsStored()) {
      TDesignerState s;
      s.GridStepX = 8;
      s.ShowGrid = grid;
      s.EditAfterInsert = false;
      s.ShowContentsWhileMoving = 0;
      s.SyntaxHighlight = false;
      TDesignerSettings::WriteSettings(s);
    }
    {
      TRegistry reg;
      reg.OpenKey(AnsiString(TDesignerSettings::kRoot) + "\\" + TDesignerSettings::kDesignerSection, true);
      reg.WriteInteger("GridShow", grid ? 1 : 0);
    }
    // The window's editors over whatever the test put in before, as the
    // library's binding registers them over the plain ones.
    if (!windowEditors_) {
      windowEditors_ = std::make_unique<TvrEditorRegistration>();
      TDesignerForm::RegisterWindowEditors(*windowEditors_);
    }
    form = std::make_unique<TDesignerForm>(true);
    // Handed where it saves as the program's designer class hands it.
    form->SetSaveTarget(DesignerSaveTarget(Engine().CurReport));
    Engine().CurDesigner = form.get();
    form->show();
    QApplication::processEvents();
    return *form;
  }

  // Objects are made as the designer and the template reader make them:
  // by the engine's factory, which gives each its own id.
  template <class T>
  static std::unique_ptr<T> Make(uint8_t type) {
    std::unique_ptr<TvrView> v = CreateViewByType(type, "");
    return std::unique_ptr<T>(static_cast<T*>(v.release()));
  }

  TvrMemoView* Memo(const AnsiString& name, int l, int t, int w, int h, TvrPage* on = nullptr) {
    auto v = Make<TvrMemoView>(gtMemo);
    v->SetPropertyValue("Name", Variant(name));
    v->SetBounds(l, t, w, h);
    return (on ? on : page)->AddObject(std::move(v));
  }

  // A picture of 50 by 50.
  TvrPictureView* Picture(const char* name, int l, int t) {
    auto v = Make<TvrPictureView>(gtPicture);
    v->SetPropertyValue("Name", Variant(name));
    v->SetBounds(l, t, 50, 50);
    return page->AddObject(std::move(v));
  }

  TvrBandView* Band(const AnsiString& name, int type, int t, int h, TvrPage* on = nullptr) {
    auto v = Make<TvrBandView>(gtBand);
    v->SetPropertyValue("Name", Variant(name));
    v->SetBandType(type);
    v->SetBounds(0, t, 700, h);
    return (on ? on : page)->AddObject(std::move(v));
  }

  // Selects exactly these objects, as the mouse tools would, with the
  // handles shown.
  void Select(std::initializer_list<TvrView*> views) {
    form->PageView->DrawSelectionMarks(1);
    form->UnselectAll();
    for (TvrView* v : views) {
      v->SetSelected(true);
      ++form->FSelectedCount;
    }
    form->RefreshSelectionFrame();
    form->PageView->DrawSelectionMarks(1);
  }

  // Whether the test's registry holds the window's section already.
  static bool TDesignerSettingsStored() {
    TRegistry reg;
    return reg.OpenKey(AnsiString(TDesignerSettings::kRoot) + "\\" + TDesignerSettings::kDesignerSection, false);
  }

  QImage Buffer() const { return form->PageView->Buffer().copy(); }

  TScriptedUiService* asked = nullptr;
  TDataModule root;
  std::unique_ptr<TvrReport> report;
  TvrPage* page = nullptr;
  std::unique_ptr<TDesignerForm> form;

 private:
  TvrEngineState saved_;
  std::optional<TScopedScriptedUi> ui_;
  std::unique_ptr<TvrEditorRegistration> windowEditors_;
};

// A face the font dialog offers in bold; "" when the system has none.
inline QString BoldFontFamily() {
  for (const QString& f : QFontDatabase::families())
    if (QFontDatabase::styles(f).contains("Bold")) return f;
  return QString();
}

// The connected groups (8-neighbourhood) of pixels that differ between two
// pictures of the same size.
inline int ChangedBlobs(const QImage& before, const QImage& after, std::set<QRgb>* colours = nullptr) {
  const int w = before.width(), h = before.height();
  std::vector<char> seen(static_cast<size_t>(w) * h, 0);
  auto differs = [&](int x, int y) { return before.pixel(x, y) != after.pixel(x, y); };
  int blobs = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (seen[y * w + x] || !differs(x, y)) continue;
      ++blobs;
      std::vector<std::pair<int, int>> stack{{x, y}};
      seen[y * w + x] = 1;
      while (!stack.empty()) {
        auto [cx, cy] = stack.back();
        stack.pop_back();
        if (colours) colours->insert(after.pixel(cx, cy) & 0xFFFFFF);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = cx + dx, ny = cy + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[ny * w + nx] || !differs(nx, ny)) continue;
            seen[ny * w + nx] = 1;
            stack.push_back({nx, ny});
          }
      }
    }
  return blobs;
}

inline std::string ShotPath(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(VESSA_BINARY_DIR) / "designer-shots";
  std::filesystem::create_directories(folder);
  return (folder / (name + ".png")).string();
}

}  // namespace vr::testing
