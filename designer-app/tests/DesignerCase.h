// A program folder for one test of the designer: the program and the design
// libraries of the build (or test builds under their names) linked into a
// fresh folder of the build tree, an ext folder with the test plug-in and
// its plug-in list, a registry folder of its own, and a runner of the real
// program with its status and its stderr.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QtWidgets/QApplication>

#include "foundation/TOstraXMLNode2.h"
#include "foundation/TOstraXMLParser2.h"
#include "foundation/TVessaPluginManager.h"
#include "foundation/DesignLibraryAbi.h"
#include "foundation/tests/PluginListFile.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "platform/ui/tests/TestApplication.h"

namespace vr::testing {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + part.size())) ++n;
  return n;
}

class TDesignerCase {
 public:
  // libs: which builds stand under the libraries' names ("" leaves one out).
  explicit TDesignerCase(const std::string& forms = VESSA_DESIGN_FORMS,
                         const std::string& utils = VESSA_DESIGN_UTILS) {
    static int serial = 0;
    Root = fs::path(VESSA_BINARY_DIR) / "designer-app" / "cases" /
           ("case-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::remove_all(Root);
    Folder = Root / "program";
    fs::create_directories(Folder / "ext");
    fs::create_directories(Root / "config");
    fs::create_directories(Root / "work");
    Place(VESSA_DESIGNER_PROGRAM, Folder / "VessaDesigner");
    if (!forms.empty()) Place(forms, Folder / kDesignFormsLibrary);
    if (!utils.empty()) Place(utils, Folder / kDesignUtilsLibrary);
  }
  ~TDesignerCase() { fs::remove_all(Root); }

  // The test plug-in in ext/, serving the commands with its reply table.
  void AddPlugin(const std::vector<std::string>& commands, const std::string& replies) {
    Place(VESSA_DESIGNER_TEST_PLUGIN, Folder / "ext" / "libdesignertest.so");
    WritePluginList((Folder.string() + "/") + kPluginListFile, "designertest", "ext/libdesignertest.so", commands);
    std::ofstream(Root / "replies.txt") << replies;
  }
  std::string PluginLog() const { return ReadText(Root / "plugin.log"); }

  // Runs the program (offscreen, closing itself when idle unless told not
  // to) from the work folder; gives its exit status and keeps its stderr.
  int Run(const std::vector<std::string>& args = {}, const std::string& extraEnv = "", bool closeWhenIdle = true) {
    std::string cmd = "cd '" + (Root / "work").string() + "' && env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME='" +
                      (Root / "config").string() + "' VESSA_PLUGIN_REPLIES='" + (Root / "replies.txt").string() +
                      "' VESSA_PLUGIN_LOG='" + (Root / "plugin.log").string() + "' VESSA_DESIGNER_SNAPSHOTS='" +
                      Root.string() + "' " + (closeWhenIdle ? "VESSA_DESIGNER_CLOSE_WHEN_IDLE=1 " : "") + extraEnv +
                      " timeout 120 '" + (Folder / "VessaDesigner").string() + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " 2>'" + (Root / "stderr.txt").string() + "' >/dev/null";
    const int rc = std::system(cmd.c_str());
    Stderr = ReadText(Root / "stderr.txt");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  bool Shot(const char* name) const { return fs::exists(Root / name); }

  // This test process as the program under the case: the Qt application
  // (made once), the Qt painter, and in the environment the case's registry
  // folder and, with plugins, its plug-in reply table and log. LeaveProcess
  // takes them out of the environment again.
  void EnterProcess(bool plugins = true) const {
    EnsureTestApplication("designer-app-tests");
    InstallQtGraphics();
    ::setenv("XDG_CONFIG_HOME", (Root / "config").c_str(), 1);
    if (!plugins) return;
    ::setenv("VESSA_PLUGIN_REPLIES", (Root / "replies.txt").c_str(), 1);
    ::setenv("VESSA_PLUGIN_LOG", (Root / "plugin.log").c_str(), 1);
  }
  static void LeaveProcess() {
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("VESSA_PLUGIN_REPLIES");
    ::unsetenv("VESSA_PLUGIN_LOG");
  }

  fs::path Root, Folder;
  std::string Stderr;

  // A hard link where the file system allows it, else a copy.
  static void Place(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::remove(to, ec);
    fs::create_hard_link(from, to, ec);
    if (ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  }
};

}  // namespace vr::testing
