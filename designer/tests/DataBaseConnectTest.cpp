// Connecting the list's connections through the real data layer (ODBC over
// the SQLite and PostgreSQL drivers) under the real progress window: the
// window shows its two texts and keeps its modal loop running while the
// driver connects on a worker; its button only closes it; a failure raises
// the driver's message once the window has gone, naming no connection string.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "designer/tests/DataBaseListTestSupport.h"
#include "designer/tests/DesignerTestStart.h"
#include "foundation/TfProgressForm.h"
#include "foundation/forms/QtCommonForms.h"
#include "platform/net/tests/LoopbackSocket.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TStringList.h"

using namespace vr;
using namespace vr::testing;

namespace {

// Watches the progress windows that show: how many, their texts, and
// (when asked) presses the button as soon as one is up.
class TProgressWatch : public QObject {
 public:
  int Shown = 0;
  int Hidden = 0;
  std::string Label1, Button1;
  bool PressButton = false;
  std::chrono::steady_clock::time_point HiddenAt;
  std::function<void()> OnShow;
  // When set: a picture of the window, under the build folder, for a
  // person to look at.
  std::string SnapshotName;

  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QDialog*>(o);
    if (!w || w->objectName() != "TfProgressForm") return false;
    if (e->type() == QEvent::Show) {
      ++Shown;
      if (auto* l = w->findChild<QLabel*>("Label1")) Label1 = l->text().toStdString();
      auto* b = w->findChild<QPushButton*>("Button1");
      if (b) Button1 = b->text().toStdString();
      if (PressButton && b) QTimer::singleShot(30, b, [b] { b->click(); });
      if (OnShow) QTimer::singleShot(0, w, OnShow);
      if (!SnapshotName.empty())
        QTimer::singleShot(5, w, [w, name = SnapshotName] {
          const std::filesystem::path folder = std::filesystem::path(VESSA_BINARY_DIR) / "designer-shots";
          std::filesystem::create_directories(folder);
          w->grab().save(QString::fromStdString((folder / (name + ".png")).string()), "PNG");
        });
    } else if (e->type() == QEvent::Hide) {
      ++Hidden;
      HiddenAt = std::chrono::steady_clock::now();
    }
    return false;
  }
};

// A TCP port that accepts connections and, after a pause, closes each
// without a word: a database server that takes its time and then fails.
class TSlowRefusingServer {
 public:
  explicit TSlowRefusingServer(std::chrono::milliseconds pause) : pause_(pause) {
    fd_ = BindLoopback(port_, 8);
    thread_ = std::thread([this] {
      for (;;) {
        const int c = accept(fd_, nullptr, nullptr);
        if (c < 0 || stop_) {
          if (c >= 0) close(c);
          return;
        }
        std::this_thread::sleep_for(pause_);
        // Stamped before the close: the client may see the close, fail and
        // be asked when it happened before this thread runs again.
        long long none = 0;
        firstClose_.compare_exchange_strong(none, std::chrono::steady_clock::now().time_since_epoch().count());
        close(c);
      }
    });
  }
  ~TSlowRefusingServer() {
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  int Port() const { return port_; }
  // When the server first closed a connection (the epoch when it has not).
  std::chrono::steady_clock::time_point FirstClose() const {
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(firstClose_.load()));
  }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::chrono::milliseconds pause_;
  std::atomic<bool> stop_{false};
  std::atomic<long long> firstClose_{0};
  std::thread thread_;
};

std::string PostgresString(int port) {
  return "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + std::to_string(port) +
         ";Database=sales;Uid=report;Pwd=TopSecret42;sslmode=disable";
}

class DataBaseConnectTest : public DataBaseListTest {
 protected:
  void SetUp() override {
    StartDesignerApplication();
    InstallQtCommonForms();
    DataBaseListTest::SetUp();
    progress_ = CreateTfProgressForm();
    list_->SetProgressForm(progress_.get());
    qApp->installEventFilter(&watch_);
    OpenNew();
  }
  void TearDown() override {
    qApp->removeEventFilter(&watch_);
    DataBaseListTest::TearDown();
    progress_.reset();
    SetTfProgressFormFactory({});
  }

  std::unique_ptr<TfProgressForm> progress_;
  TProgressWatch watch_;
};

TEST_F(DataBaseConnectTest, TheSampleDatabaseConnectsUnderTheProgressWindowEachTime) {
  for (const char* name : {"a", "b", "c"})
    list_->SaveDataBaseInfo(Info(name, std::string("Driver=SQLite3;Database=") + VESSA_SAMPLE_DB), false);
  list_->ConnectAll();
  EXPECT_EQ(watch_.Shown, 3);
  EXPECT_EQ(watch_.Hidden, 3);
  EXPECT_EQ(watch_.Label1, "正在试图连接数据库......");
  EXPECT_EQ(watch_.Button1, "隐藏");
  for (TOstraDataBase* c : list_->Connections) {
    ASSERT_TRUE(c->Connected()) << c->Name();
    // Opened on a worker, used here.
    TStringList tables;
    c->GetTableNames(tables);
    EXPECT_GE(tables.IndexOf("orders"), 0) << c->Name();
  }
  list_->DisconnectAll();
  for (TOstraDataBase* c : list_->Connections) EXPECT_FALSE(c->Connected());
  EXPECT_EQ(watch_.Shown, 3);  // disconnecting shows no window
}

TEST_F(DataBaseConnectTest, TheWindowLoopRunsWhileTheDriverConnectsAndTheButtonOnlyClosesIt) {
  TSlowRefusingServer server(std::chrono::milliseconds(600));
  list_->SaveDataBaseInfo(Info("Slow", PostgresString(server.Port())), false);
  TOstraDataBase* slow = list_->Connections.at(0);
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(10);
  watch_.PressButton = true;
  watch_.SnapshotName = "connecting-progress-window";
  try {
    slow->SetConnected(true);
    FAIL() << "a server that closes every connection let us in";
  } catch (const EDatabaseError& e) {
    const std::string m = e.Message();
    EXPECT_NE(m.find("LUMO_DataBase_Slow"), std::string::npos) << m;
    EXPECT_EQ(m.find("TopSecret42"), std::string::npos) << m;
    EXPECT_EQ(m.find("127.0.0.1;Port"), std::string::npos) << m;  // no connection string
  }
  const auto end = std::chrono::steady_clock::now();
  EXPECT_EQ(watch_.Shown, 1);
  EXPECT_EQ(watch_.Hidden, 1);
  EXPECT_GT(ticks, 0) << "the window's loop ran no timer while the driver connected";
  // Closed by the button while the server still held the connect, and
  // SetConnected returned only after the server had answered.
  ASSERT_NE(server.FirstClose().time_since_epoch().count(), 0);
  EXPECT_LT(watch_.HiddenAt, server.FirstClose());
  EXPECT_GT(end, server.FirstClose());
  EXPECT_FALSE(slow->Connected());
}

TEST_F(DataBaseConnectTest, ABadStringRaisesTheDriversMessageAfterTheWindowHasClosed) {
  // A port with nobody behind it: the PostgreSQL driver refuses at once.
  int port = 0;
  {
    TSlowRefusingServer probe(std::chrono::milliseconds(0));
    port = probe.Port();
  }
  list_->SaveDataBaseInfo(Info("Gone", PostgresString(port)), false);
  list_->SaveDataBaseInfo(Info("NoDriver", "Driver=NoSuchDriverHere;Pwd=TopSecret42"), false);
  struct Case {
    const char* name;
    const char* driverSays;
  } cases[] = {{"Gone", "refused"}, {"NoDriver", "[unixODBC]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int hiddenBefore = watch_.Hidden;
    try {
      list_->FindDataBase(Variant(c.name))->SetConnected(true);
      FAIL() << "connected";
    } catch (const EDatabaseError& e) {
      const std::string m = e.Message();
      EXPECT_EQ(watch_.Hidden, hiddenBefore + 1) << "raised before the window closed";
      EXPECT_NE(m.find(c.driverSays), std::string::npos) << m;
      EXPECT_EQ(m.find("TopSecret42"), std::string::npos) << m;
      EXPECT_EQ(m.find("Driver="), std::string::npos) << m;
      EXPECT_TRUE(progress_->Failed);
      EXPECT_EQ(progress_->ErrorText, m);
    }
  }
}

TEST_F(DataBaseConnectTest, AConnectStartedFromTheWindowsMessagesGoesDirect) {
  // The outer connect takes its time (and then fails), so the window's
  // messages surely run while it is under way.
  TSlowRefusingServer server(std::chrono::milliseconds(300));
  list_->SaveDataBaseInfo(Info("outer", PostgresString(server.Port())), false);
  list_->SaveDataBaseInfo(Info("inner", SqliteString("inner")), false);
  TOstraDataBase* outer = list_->FindDataBase(Variant("outer"));
  TOstraDataBase* inner = list_->FindDataBase(Variant("inner"));
  bool innerConnectedInside = false;
  std::string outerAgain;
  watch_.OnShow = [&] {
    inner->SetConnected(true);
    innerConnectedInside = inner->Connected();
    // The connection whose connect is under way is refused, not raced.
    try {
      outer->SetConnected(true);
    } catch (const EDatabaseError& e) {
      outerAgain = e.Message();
    }
  };
  EXPECT_THROW(outer->SetConnected(true), EDatabaseError);
  EXPECT_TRUE(innerConnectedInside);
  EXPECT_EQ(watch_.Shown, 1);
  EXPECT_NE(outerAgain.find("being connected already"), std::string::npos) << outerAgain;
  EXPECT_TRUE(inner->Connected());
}

TEST_F(DataBaseConnectTest, PostgreSQLConnectsUnderTheProgressWindow) {
  const char* cs = std::getenv("VESSA_TEST_PG");
  if (!cs || !*cs) {
    const char* ci = std::getenv("CI");
    if (ci && std::string(ci) == "true") FAIL() << "VESSA_TEST_PG is not set under CI";
    GTEST_SKIP() << "VESSA_TEST_PG is not set: start a server with scripts/postgres-test-server";
  }
  list_->SaveDataBaseInfo(Info("pg", cs), false);
  list_->ConnectAll();
  TOstraDataBase* pg = list_->Connections.at(0);
  ASSERT_TRUE(pg->Connected());
  EXPECT_EQ(watch_.Shown, 1);
  EXPECT_NO_THROW(pg->Execute("SELECT 1"));  // opened on a worker, used here
}

}  // namespace
