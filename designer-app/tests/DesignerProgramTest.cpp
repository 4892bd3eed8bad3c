// The real VessaDesigner in a program folder of its own: a full start and
// end, the loader's cases with test builds of the libraries, a planted
// library that must never run, and the plug-in commands of start and end.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "designer-app/tests/DesignerCase.h"

using namespace vr;
using vr::testing::Count;
using vr::testing::TDesignerCase;

namespace {
constexpr const char* kFatalCaption = "缺少必须文件";
}

TEST(DesignerProgram, ShowsSplashThenMainWindowAndEndsCleanly) {
  TDesignerCase c;
  EXPECT_EQ(c.Run({VESSA_SAMPLE_PROJECT}), 0) << c.Stderr;
  EXPECT_TRUE(c.Shot("splash.png"));
  EXPECT_TRUE(c.Shot("main.png"));
  EXPECT_EQ(c.Stderr.find("VessaDesigner:"), std::string::npos) << c.Stderr;
  // The settings were written at the end, to the registry of this case.
  const std::string registry = vr::testing::ReadText(c.Root / "config" / "VessaReports" / "registry.ini");
  EXPECT_NE(registry.find("[Software\\VessaReports\\Form\\MainForm]"), std::string::npos) << registry;
}

// Which build stands under each library's name, and what the start must
// then say and do.
struct TLoaderCase {
  const char* Name;
  std::string Forms, Utils;
  const char* Told;   // on stderr
  int FatalMessages;  // how often the fatal message is shown
  bool PlantedRuns;   // the test build that tells when it is loaded ran
};

TEST(DesignerLoader, EndsWithReasonAndWithoutMessageLoopWhenLibrariesFail) {
  const TLoaderCase cases[] = {
      {"forms missing", "", VESSA_FAKE_PLANTED, "cannot load", 0, false},
      {"utils missing", VESSA_DESIGN_FORMS, "", "libVessaDesignUtils.so", 0, false},
      {"utils at 2189", VESSA_DESIGN_FORMS, VESSA_FAKE_UTILS2189, "interface version 2190", 1, false},
      {"forms without its entry", VESSA_FAKE_NOINIT, VESSA_DESIGN_UTILS, "has no InitDesignerDll", 0, false},
      {"utils whose binding raises", VESSA_DESIGN_FORMS, VESSA_FAKE_THROWING, "no data module could be made", 0,
       false},
      // Where the test build stands under its name it is loaded (so the
      // marker above is seen to work); it gives no bridge, which is fatal.
      {"utils without a bridge", VESSA_DESIGN_FORMS, VESSA_FAKE_PLANTED, kFatalCaption, 1, true},
  };
  for (const TLoaderCase& lc : cases) {
    SCOPED_TRACE(lc.Name);
    TDesignerCase c(lc.Forms, lc.Utils);
    const std::string marker = (c.Root / "planted-loaded").string();
    EXPECT_EQ(c.Run({}, "VESSA_PLANTED_MARKER='" + marker + "'"), 1);
    EXPECT_NE(c.Stderr.find(lc.Told), std::string::npos) << c.Stderr;
    if (lc.Forms.empty()) EXPECT_NE(c.Stderr.find((c.Folder / kDesignFormsLibrary).string()), std::string::npos);
    EXPECT_EQ(Count(c.Stderr, kFatalCaption), lc.FatalMessages) << c.Stderr;
    // Never the message loop, so never the main window's picture.
    EXPECT_FALSE(c.Shot("main.png"));
    // With the forms library missing the design library is not even loaded.
    EXPECT_EQ(std::filesystem::exists(marker), lc.PlantedRuns);
  }
}

TEST(DesignerLoader, NeverLoadsASameNamedLibraryFromTheWorkingFolderOrTheSearchPath) {
  TDesignerCase c("", VESSA_DESIGN_UTILS);
  const auto planted = c.Root / "work";
  TDesignerCase::Place(VESSA_FAKE_PLANTED, planted / kDesignFormsLibrary);
  const std::string marker = (c.Root / "planted-loaded").string();
  EXPECT_EQ(c.Run({}, "LD_LIBRARY_PATH='" + planted.string() + "' VESSA_PLANTED_MARKER='" + marker + "'"), 1);
  EXPECT_FALSE(std::filesystem::exists(marker)) << c.Stderr;
  EXPECT_NE(c.Stderr.find((c.Folder / kDesignFormsLibrary).string()), std::string::npos) << c.Stderr;
}

// The login reply decides whether the designer goes on to open the project
// of its command line; the commands of the end are raised either way only
// when the window closes normally.
struct TLoginCase {
  const char* Name;
  const char* Reply;
  bool GoesOn;
};

TEST(DesignerPlugins, LoginReplyDecidesTheStart) {
  const TLoginCase cases[] = {
      {"accepted", "Vessa_UserLoginDesigner CanLoginDesigner=3:True DataBaseListView_0=2:40\n", true},
      {"refused", "Vessa_UserLoginDesigner CanLoginDesigner=3:False\n", false},
      {"reply without the answer", "Vessa_UserLoginDesigner DataBaseListView_0=2:40\n", false},
  };
  for (const TLoginCase& lc : cases) {
    SCOPED_TRACE(lc.Name);
    TDesignerCase c;
    c.AddPlugin({"Vessa_UserLoginDesigner", "Vessa_OpenProject", "Vessa_CloseProject", "Vessa_CloseDesigner",
                 "Vessa_CheckObjectVisible"},
                std::string(lc.Reply) + "Vessa_OpenProject CanOpenProject=3:True\n");
    // A refused login closes the window by itself; an accepted one is
    // closed when idle.
    EXPECT_EQ(c.Run({VESSA_SAMPLE_PROJECT}, "", lc.GoesOn), 0) << c.Stderr;
    const std::string log = c.PluginLog();
    EXPECT_EQ(log.find("Vessa_CheckObjectVisible NewDataBaseAction=False DeleteDataBaseAction=False\n"), 0u) << log;
    EXPECT_NE(log.find("Vessa_UserLoginDesigner\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Vessa_OpenProject") != std::string::npos, lc.GoesOn) << log;
    // The project's folder goes with its close; the designer's close last.
    const std::string folder = std::filesystem::path(VESSA_SAMPLE_PROJECT).parent_path().string();
    EXPECT_EQ(log.find("Vessa_CloseProject ProjectPath=" + folder + "\n") != std::string::npos, lc.GoesOn) << log;
    ASSERT_GE(log.size(), 20u);
    EXPECT_EQ(log.substr(log.size() - 20), "Vessa_CloseDesigner\n") << log;
  }
}

TEST(DesignerPlugins, OpenProjectCommandMayRefuseTheProject) {
  TDesignerCase c;
  c.AddPlugin({"Vessa_OpenProject", "Vessa_CloseProject"}, "Vessa_OpenProject CanOpenProject=3:False\n");
  EXPECT_EQ(c.Run({VESSA_SAMPLE_PROJECT}), 0) << c.Stderr;
  const std::string log = c.PluginLog();
  // Nothing was opened, so every close (before the open, and the window's
  // at the end) closes no folder.
  EXPECT_EQ(log, "Vessa_CloseProject ProjectPath=\nVessa_OpenProject\nVessa_CloseProject ProjectPath=\n");
}

TEST(DesignerProgram, LastProjectReplacesTheCommandLineProjectWhenAskedTo) {
  TDesignerCase c;
  // Two copies of the sample project: one named on the command line, one at
  // the head of the recent projects of the previous run.
  namespace fs = std::filesystem;
  for (const char* copy : {"given", "recent"}) {
    fs::create_directories(c.Root / copy);
    fs::copy_file(VESSA_SAMPLE_PROJECT, c.Root / copy / "Sales.ldr");
  }
  const std::string given = (c.Root / "given" / "Sales.ldr").string();
  const std::string recent = (c.Root / "recent" / "Sales.ldr").string();
  // The recent projects live in the user's configuration folder, beside the
  // registry (the program's folder need not be writable).
  fs::create_directories(c.Root / "config" / "VessaReports");
  std::ofstream(c.Root / "config" / "VessaReports" / "VessaDesigner.INI")
      << "[MRU_Files_fOstraReportProForm]\nCount=1\nFile_0=" << recent << "\n";
  std::ofstream(c.Root / "config" / "VessaReports" / "registry.ini")
      << "[Software\\VessaReports\\Form\\MainForm]\nLoadProjectFile=1\n";
  c.AddPlugin({"Vessa_OpenProject", "Vessa_CloseProject"}, "Vessa_OpenProject CanOpenProject=3:True\n");
  EXPECT_EQ(c.Run({given}), 0) << c.Stderr;
  // The given project opened first (after the close of none), closed when
  // the recent one opened, and the recent one closed at the end.
  EXPECT_EQ(c.PluginLog(), "Vessa_CloseProject ProjectPath=\nVessa_OpenProject\nVessa_CloseProject ProjectPath=" + (c.Root / "given").string() +
                               "\nVessa_OpenProject\nVessa_CloseProject ProjectPath=" +
                               (c.Root / "recent").string() + "\n");
  // Both are in the recent list now, the last opened first.
  const std::string ini = vr::testing::ReadText(c.Root / "config" / "VessaReports" / "VessaDesigner.INI");
  EXPECT_NE(ini.find("File_0=" + recent), std::string::npos) << ini;
  EXPECT_NE(ini.find("File_1=" + given), std::string::npos) << ini;
}

// A start argument that names no file is told (here, without a screen, on
// standard error; the message window is seen under X in
// tests/x/DesignerSaysWhyTest.cpp), and the start goes on. The open-project
// plug-in is asked first, as for every project (it may supply the file).
TEST(DesignerProgram, StartArgumentNamingNoFileIsTold) {
  TDesignerCase c;
  c.AddPlugin({"Vessa_OpenProject", "Vessa_CloseProject"}, "Vessa_OpenProject CanOpenProject=3:True\n");
  const std::string missing = (c.Root / "no-such.ldr").string();
  EXPECT_EQ(c.Run({missing}), 0) << c.Stderr;
  EXPECT_NE(c.Stderr.find("VessaDesigner: the project " + missing +
                          " was not opened: Cannot open file \"" + missing + "\". No such file or directory"),
            std::string::npos)
      << c.Stderr;
  EXPECT_TRUE(c.Shot("main.png"));
  // Nothing was opened, so the only closes are those of no project: before
  // the open and at the end.
  EXPECT_EQ(c.PluginLog(), "Vessa_CloseProject ProjectPath=\nVessa_OpenProject\nVessa_CloseProject ProjectPath=\n");
}

// A registry file of 50,000 sections of other programs (which took the
// designer more than two minutes to start and close when every value read
// loaded the whole file again): the start and the end take seconds, the
// designer's values are read and written, and every other key stays.
TEST(DesignerProgram, StartsAndEndsQuicklyOverALargeRegistryAndKeepsItsOtherKeys) {
  TDesignerCase c;
  namespace fs = std::filesystem;
  fs::create_directories(c.Root / "config" / "VessaReports");
  const fs::path registry = c.Root / "config" / "VessaReports" / "registry.ini";
  {
    std::ofstream out(registry, std::ios::binary);
    for (int i = 0; i < 50000; ++i) {
      out << "[Software\\Other\\Program" << i << "]\r\nPlacement=" << i * 7 << "\r\nName=value " << i << "\r\n\r\n";
      if (i == 25000) out << "[Software\\VessaReports\\Form\\MainForm]\r\nMainFormParams=1\r\nMainForm_X=10\r\n\r\n";
    }
  }
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(c.Run({VESSA_SAMPLE_PROJECT}), 0) << c.Stderr;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A bound a loaded test machine keeps (the start alone, with an empty
  // registry, takes about half a second).
  EXPECT_LT(seconds, 30.0) << "the designer took " << seconds << " s to start and end";
  const std::string text = vr::testing::ReadText(registry);
  EXPECT_EQ(Count(text, "[Software\\Other\\Program"), 50000);
  EXPECT_NE(text.find("[Software\\Other\\Program49999]\r\nPlacement=349993\r\nName=value 49999\r\n"), std::string::npos);
  EXPECT_NE(text.find("MainForm_Width="), std::string::npos) << "the values written at the end";
}

TEST(DesignerLoader, OptionalLibraryComesOnlyFromTheProgramsExtFolder) {
  namespace fs = std::filesystem;
  for (bool inProgramFolder : {false, true}) {
    SCOPED_TRACE(inProgramFolder ? "in the program's ext folder" : "in the working folder's ext folder");
    TDesignerCase c;
    const fs::path ext = (inProgramFolder ? c.Folder : c.Root / "work") / kDesignExtLibrary;
    fs::create_directories(ext.parent_path());
    TDesignerCase::Place(VESSA_FAKE_PLANTED, ext);
    const std::string marker = (c.Root / "ext-loaded").string();
    // Missing or present, the optional library never stops the start.
    EXPECT_EQ(c.Run({}, "VESSA_PLANTED_MARKER='" + marker + "'"), 0) << c.Stderr;
    EXPECT_EQ(fs::exists(marker), inProgramFolder);
  }
}
