// Object kinds whose sizes and places come from a stored record at the edge
// of the int range: the sums and products of their drawing are held to the
// int range instead of wrapping around, so the object draws where its record
// puts it (far off the page) with its own proportions.
#include <gtest/gtest.h>

#include <climits>

#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/ObjectKinds.h"
#include "objects/TChart.h"
#include "objects/TOstraGrideView.h"
#include "objects/TRMGridEx.h"
#include "objects/TvrChartView.h"
#include "objects/TvrDialogControls.h"
#include "platform/graphics/TMetafile.h"

namespace vr {
namespace {

class ExtremePlaces : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallObjectKinds(); }
  void SetUp() override { testing::StartBuildEngine(); }
  testing::TEngineGuard guard;
};

// A dialog control's text sits two pixels inside its frame; at the right or
// bottom edge of the int range it stays at the edge.
TEST_F(ExtremePlaces, ADialogControlsTextStaysInsideTheIntRange) {
  struct TCase {
    int Left, Top, TextX, TextY;
  } cases[] = {
      {10, 20, 12, 22},
      {INT_MAX, 5, INT_MAX, 7},
      {INT_MAX - 1, INT_MAX, INT_MAX, INT_MAX},
      {INT_MIN, INT_MIN, INT_MIN + 2, INT_MIN + 2},
  };
  for (const TCase& c : cases) {
    TvrEditControl edit;
    edit.SetPropertyValue("Text", Variant("abc"));
    edit.SetBounds(c.Left, c.Top, 80, 20);
    TMetafile page(800, 1200);
    {
      TMetafileCanvas canvas(page);
      edit.Draw(canvas);
    }
    const TMetaRecord* text = nullptr;
    for (const TMetaRecord& r : page.Records)
      if (r.Kind == TMetaRecordKind::mrText && r.Text == "abc") text = &r;
    ASSERT_NE(text, nullptr) << c.Left << "," << c.Top;
    EXPECT_EQ(text->X, c.TextX) << c.Left << "," << c.Top;
    EXPECT_EQ(text->Y, c.TextY) << c.Left << "," << c.Top;
  }
}

// The grid's client area is one pixel less than the object; a stored size of
// INT_MIN gives an empty client area, not one of INT_MAX.
TEST_F(ExtremePlaces, AGridTablesClientAreaFollowsAnyStoredSize) {
  struct TCase {
    int Size, Client;
  } cases[] = {{200, 199}, {1, 0}, {0, 0}, {-5, 0}, {INT_MIN, 0}, {INT_MAX, INT_MAX - 1}};
  for (const TCase& c : cases) {
    TOstraGrideView grid;
    grid.SetWidth(c.Size);
    grid.SetHeight(c.Size);
    EXPECT_EQ(grid.Grid().ClientWidth, c.Client) << c.Size;
    EXPECT_EQ(grid.Grid().ClientHeight, c.Client) << c.Size;
  }
}

// The depth of a 3D chart is a share of the plot's smaller side; for a chart
// of a stored size whose product with the share passes INT_MAX the side
// walls still have that depth.
TEST_F(ExtremePlaces, AHugeThreeDimensionalChartKeepsItsDepth) {
  for (int size : {400, 168639851, INT_MAX}) {
    TChart chart;
    chart.LegendVisible = false;
    chart.Title.Clear();
    chart.View3D = true;
    chart.Chart3DPercent = 15;
    TChartSeries& s = chart.AddSeries(cstBar);
    s.Add(3, "a");
    s.Add(5, "b");
    TMetafile picture;
    chart.RenderTo(picture, size, size);
    // Without title and legend the plot's area lies 6 pixels inside the chart
    // on the left and right, 4 on top and bottom.
    const int depth = static_cast<int>(int64_t{size - 12} * 15 / 200);
    bool leftWall = false;
    for (const TMetaRecord& r : picture.Records)
      if (r.Kind == TMetaRecordKind::mrPolygon && r.Points.size() == 4 && r.Points[1].X - r.Points[0].X == depth && int64_t{r.Points[0].Y} - r.Points[1].Y == depth)
        leftWall = true;
    EXPECT_TRUE(leftWall) << size;
  }
}

// A dashed frame line is drawn as one line of one pixel per unit of its
// width; on a picture only those its frame shows are recorded, so a stored
// width of a billion pixels costs a few hundred lines, not a billion.
TEST_F(ExtremePlaces, AWideDashedFrameOnAPictureRecordsTheLinesItsFrameShows) {
  TvrChartView chart;
  chart.SetBounds(20, 30, 100, 80);
  chart.FrameTyp = frAll;
  chart.FrameStyle = fsDash;
  chart.FrameWidth = 1e9f;
  TMetafile picture(300, 300);
  {
    TMetafileCanvas canvas(picture);
    chart.Draw(canvas);
  }
  size_t lines = 0;
  bool seen[4] = {};  // a line through each side's own place: right, left, bottom, top
  for (const TMetaRecord& r : picture.Records) {
    if (r.Kind != TMetaRecordKind::mrPolyline || r.Points.size() != 2) continue;
    ++lines;
    const TPoint a = r.Points[0], b = r.Points[1];
    seen[0] |= a.X == 120 && b.X == 120;
    seen[1] |= a.X == 20 && b.X == 20;
    seen[2] |= a.Y == 110 && b.Y == 110;
    seen[3] |= a.Y == 30 && b.Y == 30;
  }
  EXPECT_LT(lines, 4u * 310);
  for (bool s : seen) EXPECT_TRUE(s);
}

}  // namespace
}  // namespace vr
