// The face table and the font file lookup.
#include "platform/graphics/FontSubstitution.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/rtl/Cp936.h"

using namespace vr;

TEST(FontSubstitution, WindowsFacesMapThroughTheTable) {
  struct Case { const char* face; const char* family; } cases[] = {
      {"宋体", "AR PL UMing CN"},       {"SimSun", "AR PL UMing CN"},
      {"simsun", "AR PL UMing CN"},     {"黑体", "WenQuanYi Zen Hei"},
      {"SimHei", "WenQuanYi Zen Hei"},  {"Arial", "Liberation Sans"},
      {"MS Sans Serif", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},   {" Arial ", "Liberation Sans"},
      {"@宋体", "AR PL UMing CN"},      {"", "Liberation Sans"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SubstituteFontFamily(Utf8ToCp936(c.face)), c.family) << c.face;
}

TEST(FontSubstitution, UnknownFacesGoThroughFontconfig) {
  std::string family = SubstituteFontFamily("No Such Face 12345");
  EXPECT_FALSE(family.empty());
  EXPECT_EQ(SubstituteFontFamily("DejaVu Sans"), "DejaVu Sans");
}

TEST(FontSubstitution, FileLookupFindsStyledFaces) {
  TFontFileRef regular = FindFontFile("Arial", false, false);
  TFontFileRef bold = FindFontFile("Arial", true, false);
  TFontFileRef boldItalic = FindFontFile("Arial", true, true);
  EXPECT_NE(regular.Path.find("LiberationSans-Regular"), std::string::npos) << regular.Path;
  EXPECT_NE(bold.Path.find("LiberationSans-Bold"), std::string::npos) << bold.Path;
  EXPECT_NE(boldItalic.Path.find("LiberationSans-BoldItalic"), std::string::npos);
  EXPECT_FALSE(bold.SyntheticBold);

  TFontFileRef song = FindFontFile(Utf8ToCp936("宋体"), true, false);
  EXPECT_NE(song.Path.find("uming.ttc"), std::string::npos) << song.Path;
  EXPECT_EQ(song.FaceIndex, 0);
  EXPECT_TRUE(song.SyntheticBold);  // the Song face has no bold cut
  EXPECT_TRUE(std::filesystem::exists(song.Path));
}
