// The face table and the font file lookup.
#include "platform/graphics/FontSubstitution.h"
#include "platform/graphics/FontconfigAliases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/rtl/Cp936.h"

using namespace vr;

TEST(FontSubstitution, WindowsFacesMapThroughTheTable) {
  // The literals are UTF-8 while the lookup takes CP936 names, so each face is converted on the
  // way in. Beyond the plain names, the cases pin that letter case, surrounding spaces and a
  // leading @ do not matter, and that an empty name gets the same family as Arial.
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
  // The family an unknown face ends up with depends on the fonts installed, so only a non-empty
  // answer is required. A face that is installed but has no table entry keeps its own name.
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

  // Bold is asked of a face without a bold file: the lookup still returns the ordinary file and
  // sets SyntheticBold, leaving the thickening to whoever draws. FaceIndex matters here because a
  // .ttc file can hold several faces.
  TFontFileRef song = FindFontFile(Utf8ToCp936("宋体"), true, false);
  EXPECT_NE(song.Path.find("uming.ttc"), std::string::npos) << song.Path;
  EXPECT_EQ(song.FaceIndex, 0);
  EXPECT_TRUE(song.SyntheticBold);  // the Song face has no bold cut
  EXPECT_TRUE(std::filesystem::exists(song.Path));
}

namespace {

// A file that cannot be opened reads as an empty string, so a missing installed file fails the
// comparison below just as a differing one does.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Returns what the command wrote to standard output. A command that could not be started gives an
// empty string, the same as one that printed nothing.
std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[512];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

}  // namespace

// The fontconfig file the project installs is the table's: a face added to
// the table and not to the file (or the other way) fails here.
TEST(FontSubstitution, InstalledFontconfigFileIsTheTables) {
  // Two levels above the test data directory: /a/b/c leads to /a/fontconfig.
  const std::filesystem::path installed =
      std::filesystem::path(VESSA_TEST_DATA).parent_path().parent_path() / "fontconfig" / kFontconfigFileName;
  const std::string made = FontconfigAliasFile();
  if (ReadAll(installed) != made) {
    const std::filesystem::path fresh = std::filesystem::path(VESSA_BINARY_DIR) / kFontconfigFileName;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // failure message names it.
    std::ofstream(fresh, std::ios::binary) << made;
    FAIL() << installed << " is not the face table's file: the table's is " << fresh << ", copy it over";
  }
}

// Through that file, fontconfig gives every program (fc-match here) each
// Windows face of the table as the face our layout measures it with.
TEST(FontSubstitution, FontconfigFileGivesEveryProgramTheTablesFaces) {
  // The shell prints a path or name for a command it finds and nothing otherwise.
  if (RunCommand("command -v fc-match").empty()) GTEST_SKIP() << "fc-match is not installed";
  const std::filesystem::path dir = std::filesystem::path(VESSA_BINARY_DIR) / "fontconfig-check";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / kFontconfigFileName, std::ios::binary) << FontconfigAliasFile();
  // Ours first, as its number puts it among the machine's own files.
  std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <include>"
                                    << (dir / kFontconfigFileName).string()
                                    << "</include>\n  <include>/etc/fonts/fonts.conf</include>\n</fontconfig>\n";
  const struct {
    const char* face;
    const char* family;
  } cases[] = {{"宋体", "AR PL UMing CN"},         {"新宋体", "AR PL UMing CN"}, {"SimSun", "AR PL UMing CN"},
               {"黑体", "WenQuanYi Zen Hei"},      {"simhei", "WenQuanYi Zen Hei"},
               {"Arial", "Liberation Sans"},       {"MS Sans Serif", "Liberation Sans"},
               {"Microsoft Sans Serif", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"},
               {"Courier New", "Liberation Mono"}};
  for (const auto& c : cases) {
    // The variable is set for this one command only, so the test process keeps its own fontconfig
    // setup. The quotes hold names with spaces together, and the format prints just the first
    // family without a newline, which allows an exact comparison. Error output is merged in so
    // that it shows up in the failure.
    const std::string got = RunCommand("FONTCONFIG_FILE='" + (dir / "fonts.conf").string() + "' fc-match -f '%{family[0]}' '" +
                                c.face + "' 2>&1");
    EXPECT_EQ(got, c.family) << c.face;
    EXPECT_EQ(SubstituteFontFamily(Utf8ToCp936(c.face)), c.family) << c.face;
  }
}
