// Shared fixtures of the text and CSV export tests: text lines given by
// position, driven through a filter in the order an export calls it, and a
// small two-page page that the golden files in data/ show.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/TvrMemoView.h"
#include "output/TvrTextExport.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Streams.h"

namespace vr::testing {

struct TLineSpec {
  int X, Y;
  AnsiString Text;  // CP936
  TRect Rect{};
  int Frame = 0;
  bool Right = false;
};
using TPageSpec = std::vector<TLineSpec>;

// Runs BeginExport, per page BeginPage / ExportTextLine... / EndPage, and
// EndExport into a memory stream; answers the bytes written.
inline std::string RunExport(TvrTextExport& f, const std::vector<TPageSpec>& pages) {
  TMemoryStream out;
  f.Stream = &out;
  std::vector<std::unique_ptr<TvrMemoView>> views;
  f.BeginExport();
  for (const TPageSpec& page : pages) {
    f.BeginPage();
    for (const TLineSpec& l : page) {
      auto v = std::make_unique<TvrMemoView>();
      v->Alignment = l.Right ? alRight : alLeft;
      v->SetBounds(l.Rect.Left, l.Rect.Top, l.Rect.Width(), l.Rect.Height());
      f.ExportTextLine(l.Rect, l.X, l.Y, l.Text, l.Frame, v.get());
      views.push_back(std::move(v));
    }
    f.EndPage();
  }
  f.EndExport();
  f.Stream = nullptr;
  return out.Bytes();
}

// Two boxes side by side above two more (one right-aligned), a title, a
// footer with a text holding the CSV delimiter and quotes, and a second page.
inline std::vector<TPageSpec> GoldenPages() {
  return {
      {
          {65, 0, "Orders", {65, 0, 200, 14}},
          {20, 28, "Name", {13, 28, 65, 42}, 15},
          {72, 28, "Qty", {65, 28, 130, 42}, 15},
          {20, 42, Utf8ToCp936("张三"), {13, 42, 65, 56}, 15},
          {100, 42, "12", {65, 42, 130, 56}, 15, true},
          {0, 70, "Total", {0, 70, 60, 84}},
          {128, 70, "say \"hi\"; bye", {128, 70, 300, 84}},
      },
      {{0, 14, "Page 2", {0, 14, 60, 28}}},
  };
}

inline std::string ReadFileBytes(const std::string& path) {
  TFileStream s(path, fmOpenRead);
  std::string b(static_cast<size_t>(s.Size()), '\0');
  if (!b.empty()) s.ReadBuffer(b.data(), b.size());
  return b;
}

}  // namespace vr::testing
