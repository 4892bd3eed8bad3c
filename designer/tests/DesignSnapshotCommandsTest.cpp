// The design-snapshot plug-in commands the report host raises around an
// export, through the designer program's test plug-in (a real library
// loaded by the plug-in manager, answering from its reply table and logging
// every command it is sent), with the export dialog answered by the test.
#include <fstream>
#include <sstream>

#include "designer/tests/DesignHostTestSupport.h"
#include "engine/TvrPreview.h"
#include "foundation/TOstraXMLParser2.h"
#include "foundation/TVessaFormBaseVarGlobals.h"
#include "foundation/TVessaPluginCommand.h"
#include "foundation/TVessaPluginManager.h"
#include "foundation/tests/PluginListFile.h"
#include "output/TvrTextExport.h"
#include "platform/rtl/Files.h"

using namespace vr;
using namespace vr::testing;

namespace {

// The export dialog: records the name it was shown and whether the folder
// button was hidden; chooses the filter (or cancels) and keeps the name.
struct TAnsweringExportForm : TFExportForm {
  static inline std::string Shown;
  static inline bool FolderHidden = false;
  static inline TvrExportFilter* Choice = nullptr;
  bool Execute(TvrReport*, TvrExportFilter*& filter, AnsiString& fileName) override {
    Shown = fileName;
    FolderHidden = !BrowseFolder;
    if (!Choice) return false;
    filter = Choice;
    return true;
  }
};

class DesignSnapshotTest : public DesignHostTest {
 protected:
  void SetUp() override {
    DesignHostTest::SetUp();
    savedForm_ = PreviewFactories().CreateExportForm;
    PreviewFactories().CreateExportForm = [] { return std::make_unique<TAnsweringExportForm>(); };
    TAnsweringExportForm::Choice = &text_;
    TAnsweringExportForm::Shown.clear();
    replies_ = folder + "/replies.txt";
    log_ = folder + "/plugin.log";
    setenv("VESSA_PLUGIN_REPLIES", replies_.c_str(), 1);
    setenv("VESSA_PLUGIN_LOG", log_.c_str(), 1);
    bridge->Globals = &globals_;
  }
  void TearDown() override {
    PreviewFactories().CreateExportForm = savedForm_;
    unsetenv("VESSA_PLUGIN_REPLIES");
    unsetenv("VESSA_PLUGIN_LOG");
    DesignHostTest::TearDown();
  }

  // The test plug-in in the program's ext/ folder, serving commands.
  void LoadPlugin(const std::vector<std::string>& commands) {
    const std::string program = folder + "/program/";
    ForceDirectories(program + "ext");
    WriteFileBytes(program + "ext/libdesignertest.so", ReadFileBytes(VESSA_DESIGNER_TEST_PLUGIN));
    WritePluginList(program + kPluginListFile, "designertest", "ext/libdesignertest.so", commands);
    globals_.PluginManager().LoadFromFile(program, kPluginListFile);
  }
  void Replies(const std::string& table) {
    std::ofstream(replies_) << table;
    std::remove(log_.c_str());
  }
  // The commands the plug-in was sent, one line each.
  std::vector<std::string> Sent() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::string Project_() const { return Project().CurrProjectName; }

  struct TExport {
    bool CanExport = true, ShowDialog = true;
    AnsiString FileName = "Sales.htm", Options = "opt";
    int Index = -1;
  };
  TExport Export(const char* report = "Sales") {
    TExport e;
    bridge->BeforeExportPrepared(report, e.CanExport, e.FileName, e.Index, e.ShowDialog, e.Options);
    return e;
  }

  TVessaFormBaseVarGlobals globals_;
  TvrTextExport text_;
  std::string replies_, log_;

 private:
  std::function<std::unique_ptr<TFExportForm>()> savedForm_;
};

TEST_F(DesignSnapshotTest, WithoutPluginsTheExportDialogAloneDecides) {
  TExport e = Export();
  EXPECT_TRUE(e.CanExport);
  EXPECT_GE(e.Index, 0);
  EXPECT_EQ(TAnsweringExportForm::Shown, "Sales.htm");
  EXPECT_FALSE(TAnsweringExportForm::FolderHidden);
  EXPECT_TRUE(e.ShowDialog);
  EXPECT_EQ(e.Options, "opt");
  TAnsweringExportForm::Choice = nullptr;
  EXPECT_FALSE(Export().CanExport);
}

// The before-command starts from a new command document: nothing an
// earlier command left in it (the login's user and password) goes along.
TEST_F(DesignSnapshotTest, TheBeforeCommandNamesTheFileAndCarriesOnlyItsOwnParameters) {
  LoadPlugin({kBeforeSaveSnapshotCommand});
  Replies(std::string(kBeforeSaveSnapshotCommand) + " ExportFileName=1:proposed.htm\n");
  window->PluginCommand().NewCommand();
  window->PluginCommand().SetParam("UserName", "admin");
  window->PluginCommand().SetParam("UserPassword", "secret");
  TExport e = Export("Quarterly");
  EXPECT_EQ(TAnsweringExportForm::Shown, "proposed.htm");
  EXPECT_FALSE(TAnsweringExportForm::FolderHidden);
  EXPECT_EQ(e.FileName, "proposed.htm");
  EXPECT_TRUE(e.CanExport);
  EXPECT_TRUE(e.ShowDialog);
  EXPECT_EQ(Sent(), (std::vector<std::string>{std::string(kBeforeSaveSnapshotCommand) + " ProjectName=" + Project_() +
                                              " ReportName=Quarterly"}));
  // A reply without a file name keeps the name the export proposed.
  Replies("");
  EXPECT_EQ(Export().FileName, "Sales.htm");
}

TEST_F(DesignSnapshotTest, TheCheckCommandDecidesTheFileAndTheOptionsByExtension) {
  LoadPlugin({kCheckSaveSnapshotCommand, kSaveSnapshotCommand});
  struct Case {
    const char* replyFile;
    const char* flags;  // the reply's Booleans
    bool canExport;
    const char* options;
  };
  const Case cases[] = {
      {"snap.htm", "ExportHtmlToMHT=3:False", true, kSnapshotHtmlOptions},
      {"snap.html", "ExportHtmlToMHT=3:True", true, "Html_Navigator=False;Html_PicsSame=True;Html_PageBreaks=False;"
                                                   "Html_Multipage=False;Html_Mhtpage=True"},
      {"snap.jpg", "ExportJPGToMHT=3:True", true, "Img_Mhtpage=True"},
      {"snap.jpg", "ExportHtmlToMHT=3:True", true, ""},
      {"snap.HTM", "ExportHtmlToMHT=3:True", true, "opt"},  // extensions compare exactly
      {"snap.pdf", "", true, "opt"},
      {"refused.htm", "", false, kSnapshotHtmlOptions},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replyFile);
    const bool can = c.canExport;
    Replies(std::string(kCheckSaveSnapshotCommand) + " CanExportSucess=3:" + (can ? "True" : "False") +
            " ExportFileName=1:/srv/" + c.replyFile + " " + c.flags + "\n");
    TExport e;
    e.FileName = "/home/u/Sales.htm";
    bridge->BeforeExportPrepared("Sales", e.CanExport, e.FileName, e.Index, e.ShowDialog, e.Options);
    // The dialog saw the name without its server prefix, its folder button hidden.
    EXPECT_EQ(TAnsweringExportForm::Shown, "/home/u/Sales.htm");
    EXPECT_TRUE(TAnsweringExportForm::FolderHidden);
    EXPECT_EQ(e.CanExport, can);
    EXPECT_EQ(e.FileName, std::string("/srv/") + c.replyFile);
    EXPECT_EQ(e.Options, c.options);
    EXPECT_FALSE(e.ShowDialog);
    EXPECT_EQ(Sent(), (std::vector<std::string>{std::string(kCheckSaveSnapshotCommand) + " ProjectName=" + Project_() +
                                                " ReportName=Sales.htm"}));
  }
  // Cancelled in the dialog: no export and no check.
  TAnsweringExportForm::Choice = nullptr;
  Replies("");
  TExport e = Export();
  EXPECT_FALSE(e.CanExport);
  EXPECT_TRUE(e.ShowDialog);
  EXPECT_TRUE(Sent().empty());

  // After a successful export the save command names the file; after a
  // failed one nothing is sent.
  bridge->AfterExportPrepared("/srv/snap.htm", true);
  bridge->AfterExportPrepared("/srv/other.htm", false);
  EXPECT_EQ(Sent(), (std::vector<std::string>{std::string(kSaveSnapshotCommand) + " ProjectName=" + Project_() +
                                              " ReportName=/srv/snap.htm"}));
}

}  // namespace
