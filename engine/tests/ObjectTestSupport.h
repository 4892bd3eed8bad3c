// Shared fixtures of the object tests: a recording canvas, a page and a
// report that know their objects, and a guard that restores engine state.
#pragma once

#include <memory>
#include <vector>

#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TvrReport.h"
#include "engine/TvrView.h"
#include "platform/graphics/TCanvas.h"

namespace vr::testing {

// The place and frame of an object's record as templates before the object
// names wrote it: the bounds, the flags, the frame-type word (a band's type),
// a frame 1 wide in colour 0 and style 0, no fill, format code 0.
inline void WriteOldObjectPlace(TStream& s, int left, int top, int width, int height, uint16_t flags,
                                uint16_t frameTyp = 0) {
  for (int v : {left, top, width, height}) WriteInteger(s, v);
  WriteWord(s, flags);
  WriteWord(s, frameTyp);
  WriteInteger(s, 1);  // FrameWidth
  WriteInteger(s, 0);  // FrameColor
  WriteWord(s, 0);     // FrameStyle
  WriteInteger(s, clNone);
  WriteInteger(s, 0);  // FormatCode
}

// Records the lines, fills and texts drawn, with the pen of each line.
class TRecordingCanvas : public TCanvas {
 public:
  struct TLine {
    TPoint A, B;
    TPen Pen;
  };
  struct TText {
    int X, Y;
    AnsiString Text;
    TFont Font;
    std::vector<int> Dx;
  };
  std::vector<TLine> Lines;
  std::vector<TRect> Fills;
  std::vector<TText> Texts;

  void ExtTextOut(int x, int y, unsigned, const TRect*, const AnsiString& text,
                  const std::vector<int>* dx) override {
    Texts.push_back({x, y, text, Font, dx ? *dx : std::vector<int>()});
  }
  void Polyline(const std::vector<TPoint>& p) override {
    for (size_t i = 1; i < p.size(); ++i) Lines.push_back({p[i - 1], p[i], Pen});
  }
  void Polygon(const std::vector<TPoint>&) override {}
  void Rectangle(const TRect&) override {}
  void RoundRect(const TRect&, int, int) override {}
  void Ellipse(const TRect&) override {}
  void FillRect(const TRect& r) override { Fills.push_back(r); }
  void InvertRect(const TRect&) override {}
  void DrawBitmap(const TRect&, const TBitmap&) override {}
  void SetClipRegion(const TRegion*) override {}
  void SetTransform(const TTransform& t) override { t_ = t; }
  TTransform Transform() const override { return t_; }

 private:
  TTransform t_;
};

class TTestPage : public TvrPageLink {
 public:
  int LL = 40, RL = 754;
  TReportObjectList List;
  int LeftLimit() override { return LL; }
  int RightLimit() override { return RL; }
  TReportObjectList& Objects() override { return List; }
  TvrView* FindObject(const AnsiString& name) override {
    for (int i = 0; i < List.Count(); ++i)
      if (List[i]->Name == name) return List[i];
    return nullptr;
  }
};

class TTestReport : public TvrReport {
 public:
  using TvrReport::TvrReport;
  std::vector<TvrView*> Views;
  TvrObject* FindObject(const AnsiString& name) override {
    for (TvrView* v : Views)
      if (v->Name == name) return v;
    return nullptr;
  }
};

// Restores the engine state that a test changes.
class TEngineGuard {
 public:
  TEngineGuard() : state_(Engine()) {}
  ~TEngineGuard() { Engine() = state_; }

 private:
  TvrEngineState state_;
};

}  // namespace vr::testing
