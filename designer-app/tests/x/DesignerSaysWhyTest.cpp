// The designer under a real X server, where its messages are windows a
// person has to answer:
// - the real program (TDesignerCase's program folder) started with a
//   project that is no project (missing, a folder, /dev/zero, a FIFO), with
//   a FIFO as its most recent project, and with a plug-in list that does
//   not read: each time a message window says why, a click on its 确定
//   (xdotool, as a person's) answers it and the program goes on and ends;
// - the main window with the real design libraries: a template of a
//   billion band columns opens for design and is drawn within a bound, and
//   a template that does not read is named with the reason in a message
//   window and opens no designer, so nothing can be saved over it.
// Pictures of the message windows and the designer go to the build's
// shots folder. The program runs itself under Xvfb when it is not started
// on an X display.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "designer-app/tests/DesignPageCase.h"
#include "designer/tests/x/XSession.h"
#include "engine/StreamRecords.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/ui/TQtUiService.h"
#include "platform/ui/tests/TestApplication.h"

using namespace vr;
using namespace vr::testing;

namespace {

// The application object every test here needs (the window tests' case
// makes it too, when it is not there).
class TQtApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    EnsureTestApplication("vessa_designer_app_says_why_x_tests");
  }
};
::testing::Environment* const kQtApplication = ::testing::AddGlobalTestEnvironment(new TQtApplication);

fs::path ShotsFolder() {
  const fs::path folder = fs::path(VESSA_BINARY_DIR) / "designer-app" / "shots";
  fs::create_directories(folder);
  return folder;
}

// The whole X screen, as a person sees it.
void ScreenShot(const std::string& name) {
  QApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString((ShotsFolder() / (name + ".png")).string()));
}

// What the error messages of the main window are titled.
std::string ErrorCaption() { return Cp936ToUtf8(LoadLocaleStr(kErrorPrefixText)); }

// The real program, started in its case folder on this X display.
class TRunningDesigner {
 public:
  TRunningDesigner(TDesignerCase& c, const QStringList& args) : case_(c) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((c.Root / "config").string()));
    env.insert("VESSA_PLUGIN_REPLIES", QString::fromStdString((c.Root / "replies.txt").string()));
    env.insert("VESSA_PLUGIN_LOG", QString::fromStdString((c.Root / "plugin.log").string()));
    env.insert("VESSA_DESIGNER_CLOSE_WHEN_IDLE", "1");
    process_.setProcessEnvironment(env);
    process_.setWorkingDirectory(QString::fromStdString((c.Root / "work").string()));
    process_.setStandardErrorFile(QString::fromStdString((c.Root / "stderr.txt").string()));
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(QString::fromStdString((c.Folder / "VessaDesigner").string()), args);
    process_.waitForStarted(20000);
  }
  ~TRunningDesigner() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(20000);
    }
  }

  // The visible windows of the program whose title holds `title`, looked
  // for until one shows, at most `bound` milliseconds.
  QString WindowTitled(const std::string& title, int bound = 60000) {
    QString found;
    WaitFor(
        [&] {
          if (process_.state() == QProcess::NotRunning) return true;
          const QString ids =
              XDo({"search", "--onlyvisible", "--pid", QString::number(process_.processId()), "--name", "."});
          for (const QString& id : ids.split('\n', Qt::SkipEmptyParts))
            if (XDo({"getwindowname", id}).trimmed().toStdString().find(title) != std::string::npos) found = id;
          return !found.isEmpty();
        },
        bound);
    return found;
  }
  // The error window's 确定 pressed with the mouse, as a person answers
  // it: the button stands at the right end of the window's bottom strip.
  void ClickOkOf(const QString& window) {
    // Its client area as the X server has it (inside the window manager's
    // frame).
    const QRect client = XWindowOf(window).Client;
    const int x = client.right() - 44, y = client.bottom() - 16;
    // From elsewhere onto the button, as a hand moves (a pointer already
    // resting there, from the last case, moves no more).
    XDo({"mousemove", "--sync", QString::number(x - 200), QString::number(y - 200)});
    XDo({"mousemove", "--sync", QString::number(x), QString::number(y), "click", "1"});
  }
  // The exit status once the program ended, -1 when it had not ended
  // within `bound` milliseconds or did not end by itself.
  int Ended(int bound = 60000) {
    WaitFor([&] { return process_.state() == QProcess::NotRunning; }, bound);
    Stderr = ReadText(case_.Root / "stderr.txt");
    if (process_.state() != QProcess::NotRunning || process_.exitStatus() != QProcess::NormalExit) return -1;
    return process_.exitCode();
  }

  std::string Stderr;

 private:
  TDesignerCase& case_;
  QProcess process_;
};

// One start of the program that must show a message window: the message
// is seen (and photographed), answered with a click on 确定, and the program ends
// by itself; gives its stderr.
std::string StartAnswerAndEnd(TDesignerCase& c, const QStringList& args, const std::string& title,
                              const std::string& shot) {
  TRunningDesigner d(c, args);
  const QString window = d.WindowTitled(title);
  EXPECT_FALSE(window.isEmpty()) << "no window titled " << title << " within 60 s\n" << ReadText(c.Root / "stderr.txt");
  if (window.isEmpty()) return ReadText(c.Root / "stderr.txt");
  ScreenShot(shot);
  QElapsedTimer answered;
  answered.start();
  d.ClickOkOf(window);
  EXPECT_EQ(d.Ended(), 0) << "the program did not end by itself within 60 s of the answer\n" << d.Stderr;
  // Well before the window would have closed by itself (10 s).
  EXPECT_LT(answered.elapsed(), 8000) << "the click on 确定 did not close the message";
  return d.Stderr;
}

struct TNoProject {
  const char* Name;
  std::function<std::string(const fs::path& root)> Make;  // gives the argument
  const char* Reason;                                     // on stderr and in the message
};

TEST(DesignerProgramOnX, AProjectArgumentThatIsNoProjectIsToldAndTheStartGoesOn) {
  const TNoProject cases[] = {
      {"missing", [](const fs::path& root) { return (root / "work" / "no-such.ldr").string(); },
       "No such file or directory"},
      {"folder",
       [](const fs::path& root) {
         fs::create_directories(root / "work" / "Folder.ldr");
         return (root / "work" / "Folder.ldr").string();
       },
       "Is a directory"},
      {"device", [](const fs::path&) { return std::string("/dev/zero"); }, "character device"},
      {"fifo",
       [](const fs::path& root) {
         const std::string f = (root / "work" / "F.ldr").string();
         EXPECT_EQ(::mkfifo(f.c_str(), 0600), 0);
         return f;
       },
       "FIFO"},
  };
  for (const TNoProject& nc : cases) {
    SCOPED_TRACE(nc.Name);
    TDesignerCase c;
    c.AddPlugin({"Vessa_OpenProject"}, "Vessa_OpenProject CanOpenProject=3:True\n");
    const std::string arg = nc.Make(c.Root);
    const std::string err = StartAnswerAndEnd(c, {QString::fromStdString(arg)}, ErrorCaption(),
                                              std::string("x-designer-project-") + nc.Name);
    EXPECT_NE(err.find("VessaDesigner: the project " + arg + " was not opened: "), std::string::npos) << err;
    EXPECT_NE(err.find(nc.Reason), std::string::npos) << err;
  }
}

// The case of a person's start: the most recent project is a FIFO and the
// designer is to open the last project.
TEST(DesignerProgramOnX, AMostRecentProjectThatIsAFifoIsToldNotWaitedFor) {
  TDesignerCase c;
  const std::string fifo = (c.Root / "work" / "F.ldr").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(c.Root / "config" / "VessaReports");
  std::ofstream(c.Root / "config" / "VessaReports" / "VessaDesigner.INI")
      << "[MRU_Files_fOstraReportProForm]\nCount=1\nFile_0=" << fifo << "\n";
  std::ofstream(c.Root / "config" / "VessaReports" / "registry.ini")
      << "[Software\\VessaReports\\Form\\MainForm]\nLoadProjectFile=1\n";
  const std::string err = StartAnswerAndEnd(c, {}, ErrorCaption(), "x-designer-recent-fifo");
  EXPECT_NE(err.find("VessaDesigner: the project " + fifo + " was not opened: "), std::string::npos) << err;
  EXPECT_NE(err.find("FIFO"), std::string::npos) << err;
}

TEST(DesignerProgramOnX, APluginListThatDoesNotReadIsTold) {
  TDesignerCase c;
  c.AddPlugin({"Vessa_OpenProject"}, "");
  // The list cut off in the middle of an element.
  const fs::path list = c.Folder / kPluginListFile;
  std::string text = ReadText(list);
  ASSERT_GT(text.size(), 40u);
  text.resize(text.size() / 2);
  std::ofstream(list, std::ios::trunc) << text;
  const std::string err = StartAnswerAndEnd(c, {}, ErrorCaption(), "x-designer-plugin-list");
  EXPECT_NE(err.find("Vessa plug-in list: the plug-in list " + list.string() + " was not read"), std::string::npos)
      << err;
  // No plug-in ran: the list was not read.
  EXPECT_EQ(c.PluginLog(), "");
}

// Ends the test program with a message when a step does not end within
// its bound (a hang would otherwise stop the run without a word).
class TWatchdog {
 public:
  TWatchdog(int seconds, std::string what) : what_(std::move(what)) {
    thread_ = std::thread([this, seconds] {
      std::unique_lock<std::mutex> lock(m_);
      if (!cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
        std::fprintf(stderr, "%s did not end within %d s\n", what_.c_str(), seconds);
        std::fflush(stderr);
        std::_Exit(3);
      }
    });
  }
  ~TWatchdog() {
    {
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }

 private:
  std::string what_;
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

class DesignOnX : public DesignPageCase {};

TEST_F(DesignOnX, ATemplateOfABillionBandColumnsOpensForDesignAndIsDrawn) {
  TfOstraReportProForm& w = OpenWithReport("CustomerAmounts");
  // The template is given a billion columns on every band, through the
  // designer's own save, as one changed byte of the file gives them.
  QWidget* designer = OpenDesignPage(w);
  ASSERT_NE(designer, nullptr);
  int bands = 0;
  for (int i = 0; i < Page().ObjectList.Count(); ++i)
    if (auto* b = dynamic_cast<TvrBandView*>(Page().ObjectList[i])) {
      b->Columns = 1000000000;
      ++bands;
    }
  ASSERT_GT(bands, 0);
  Engine().CurDesigner->SetModified(true);
  Press(Button(*designer, "FileBtn3"));
  CloseDesigner(w, "OrdersByCustomer");
  const std::string stored = ReadFileBytes(Template("CustomerAmounts").string());

  SelectReport("CustomerAmounts");
  QWidget* again = nullptr;
  {
    const TWatchdog bound(120, "opening for design and drawing a template of a billion band columns");
    again = OpenDesignPage(w);
    ASSERT_NE(again, nullptr);
    int selected = 0;
    for (int i = 0; i < Page().ObjectList.Count(); ++i) {
      if (auto* b = dynamic_cast<TvrBandView*>(Page().ObjectList[i])) {
        EXPECT_EQ(b->Columns, 1000000000);
      }
    }
    // Everything selected, and the page drawn on the screen.
    Press(Button(*again, "OB1"));
    Press(Button(*again, "SelAllB"));
    for (int i = 0; i < Page().ObjectList.Count(); ++i) selected += Page().ObjectList[i]->Selected;
    EXPECT_EQ(selected, Page().ObjectList.Count());
    Surface(*again)->repaint();
    ASSERT_TRUE(WaitFor([&] { return w.windowHandle() && w.windowHandle()->isExposed(); }));
    QApplication::processEvents();
  }
  ScreenShot("x-designer-billion-band-columns");
  CloseDesigner(w, "OrdersByCustomer");
  // Nothing was changed, so nothing was written.
  EXPECT_EQ(ReadFileBytes(Template("CustomerAmounts").string()), stored);
}

TEST_F(DesignOnX, ATemplateThatDoesNotReadIsNamedWithTheReasonAndOpensNoDesigner) {
  TfOstraReportProForm& w = OpenWithReport("CustomerAmounts");
  const std::string file = Template("CustomerAmounts").string();
  std::string bytes = ReadFileBytes(file);
  ASSERT_GT(bytes.size(), 20u);
  // A record type no template has, where the first record of the pages
  // begins: after the version, a reserved byte, two words and the
  // printer's name (its length, its bytes and an end byte).
  ASSERT_EQ(bytes[0], kCurrentStreamVersion);
  const size_t at = 8 + (static_cast<uint8_t>(bytes[6]) | static_cast<uint8_t>(bytes[7]) << 8) + 1;
  ASSERT_EQ(static_cast<uint8_t>(bytes[at - 1]), kStringTrailerEnd);
  ASSERT_LT(at, bytes.size());
  bytes[at] = static_cast<char>(103);
  WriteFileBytes(file, bytes);
  InstallUiService(std::make_unique<TQtUiService>());
  std::string shown;
  QTimer look;
  look.setInterval(20);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || !shown.empty()) return;
    if (!box->windowHandle() || !box->windowHandle()->isExposed()) return;
    shown = box->text().toStdString();
    ScreenShot("x-designer-damaged-template");
    XDo({"windowfocus", "--sync", QString::number(box->winId())});
    XDo({"key", "--clearmodifiers", "Return"});
  });
  look.start();
  w.DesignReportActionExecute();
  look.stop();
  EXPECT_NE(shown.find(file + ": Unknown record type 103 at byte " + std::to_string(at)), std::string::npos) << shown;
  EXPECT_EQ(Engine().CurDesigner, nullptr) << "a designer opened over the empty report";
  EXPECT_NE(w.ReportPageControl->currentWidget(), w.DesignerTab);
  EXPECT_EQ(ReadFileBytes(file), bytes);
  // The same through a click on the design page.
  shown.clear();
  look.start();
  w.ReportPageControl->setCurrentWidget(w.DesignerTab);
  ASSERT_TRUE(WaitFor([&] { return !shown.empty(); })) << "no message within " << kXWaitBoundMs / 1000 << " s";
  look.stop();
  EXPECT_NE(shown.find("Unknown record type 103"), std::string::npos) << shown;
  EXPECT_EQ(Engine().CurDesigner, nullptr);
  EXPECT_EQ(w.ReportPageControl->currentWidget(), w.VewReportTab) << "the design page is left";
  EXPECT_EQ(ReadFileBytes(file), bytes);
}

}  // namespace

int main(int argc, char** argv) { return RunTestsInXSession(argc, argv); }
