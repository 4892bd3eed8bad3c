// The spill file: bytes appended at once (whole or in pieces) or written
// behind the caller read back as they were, in any mix; a write behind that fails is raised by the
// next call, and the bytes of a refused append stay with the caller.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EngineStart.h"
#include "engine/TSpillFile.h"
#include "platform/rtl/Exceptions.h"

namespace vr {
namespace {

std::string Piece(int i, size_t size) {
  std::string bytes(size, '\0');
  for (size_t k = 0; k < size; ++k) bytes[k] = char('a' + (i * 7 + int(k)) % 26);
  return bytes;
}

// Writing behind on any machine, and back to the default after.
class SpillFile : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    TSpillFile::SetWriteBehind(2);
  }
  void TearDown() override { TSpillFile::SetWriteBehind(0); }
};

TEST_F(SpillFile, BytesWrittenBehindReadBackAsAppended) {
  TSpillFile file("the test's pages", "test");
  std::vector<std::pair<int64_t, std::string>> pieces;
  // Small pieces that wait for the writer, pieces past its waking size, one
  // past what may wait at all, and appends at once between them.
  const std::vector<size_t> sizes = {10, 35000, 0, (size_t{1} << 20) + 3, 7, TSpillFile::kMostBehind + 5, 300};
  for (int round = 0; round < 3; ++round)
    for (size_t i = 0; i < sizes.size(); ++i) {
      std::string bytes = Piece(round * 10 + int(i), sizes[i]);
      // At once in one piece, or in pieces (an empty one among them).
      const std::string_view all(bytes), head = all.substr(0, all.size() / 3);
      const int64_t at = i % 3 != 2       ? file.AppendLater(std::string(bytes))
                         : round % 2 == 0 ? file.Append(all)
                                          : file.Append({head, "", all.substr(head.size())});
      if (!pieces.empty()) EXPECT_EQ(at, pieces.back().first + int64_t(pieces.back().second.size()));
      pieces.emplace_back(at, std::move(bytes));
      // Read back at once, before the writer may have come to it.
      if (i == 1) EXPECT_EQ(file.Read(pieces.back().first, int64_t(sizes[i])), pieces.back().second);
    }
  EXPECT_EQ(file.Size(), pieces.back().first + int64_t(pieces.back().second.size()));
  for (const auto& [at, bytes] : pieces) EXPECT_TRUE(file.Read(at, int64_t(bytes.size())) == bytes) << at;
}

// A piece read into the memory of one read before (what a reader lets go)
// is its own bytes, whatever that memory held; a read past the end is an
// error, never the old bytes.
TEST_F(SpillFile, APieceReadIntoRoomLetGoIsItsOwnBytes) {
  TSpillFile file("the test's pages", "test");
  const std::string piece = Piece(1, 40000);
  const int64_t at = file.AppendLater(std::string(piece));
  struct TRoom {
    const char* Name;
    std::string Bytes;
  };
  std::string grown = Piece(2, 30000);
  grown.reserve(41000);
  const std::vector<TRoom> rooms = {
      {"none", {}},
      {"the piece's size of other bytes", Piece(3, 40000)},
      {"more bytes than the piece", Piece(4, 45000)},
      {"fewer bytes, room for the piece", grown},
      {"far too large to keep for it", Piece(5, 400000)},
  };
  for (const TRoom& room : rooms) EXPECT_TRUE(file.Read(at, 40000, room.Bytes) == piece) << room.Name;
  // Its head alone, and nothing.
  EXPECT_EQ(file.Read(at, 100, Piece(6, 110)), piece.substr(0, 100));
  EXPECT_EQ(file.Read(at, 0, Piece(7, 10)), "");
  EXPECT_THROW(file.Read(at + 1, 40000, Piece(8, 40000)), EReadError);
}

// A file size limit makes the writes past it fail (EFBIG, its signal
// ignored), as a full disk would.
TEST_F(SpillFile, AWriteBehindThatFailedIsRaisedByTheNextCall) {
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &before);
  rlimit limit{}, saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  limit = saved;
  limit.rlim_cur = 64 * 1024;
  setrlimit(RLIMIT_FSIZE, &limit);
  {
    TSpillFile file("the test's pages", "test");
    file.AppendLater(Piece(1, 1000));
    file.AppendLater(Piece(2, 200 * 1024));
    EXPECT_THROW(file.Wait(), EWriteError);
    // Refused at once, the bytes kept; and so is every later call.
    std::string kept = Piece(3, 100);
    EXPECT_THROW(file.AppendLater(std::move(kept)), EWriteError);
    EXPECT_EQ(kept, Piece(3, 100));
    EXPECT_THROW(file.Append("x"), EWriteError);
    EXPECT_THROW(file.Read(0, 10), EWriteError);
  }
  {
    // Without waiting: the next append behind says so.
    TSpillFile file("the test's pages", "test");
    file.AppendLater(Piece(4, 2 * 1024 * 1024));  // past the waking size: written now
    // The writer's failure comes when its thread has run: waited for, at
    // most 60 s.
    bool raised = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!raised && std::chrono::steady_clock::now() < deadline) {
      try {
        file.AppendLater(Piece(5, 10));
      } catch (const EWriteError& e) {
        raised = true;
        EXPECT_NE(std::string(e.what()).find("cannot write the spill file of the test's pages"), std::string::npos);
      }
      if (!raised) usleep(2000);
    }
    EXPECT_TRUE(raised) << "no append behind the failed write was refused within 60 s";
  }
  {
    // Not written behind (one thread): refused at once, the bytes kept.
    TSpillFile::SetWriteBehind(1);
    TSpillFile file("the test's pages", "test");
    EXPECT_EQ(file.AppendLater(Piece(6, 1000)), 0);
    std::string kept = Piece(7, 200 * 1024);
    EXPECT_THROW(file.AppendLater(std::move(kept)), EWriteError);
    EXPECT_EQ(kept, Piece(7, 200 * 1024));
    EXPECT_EQ(file.Read(0, 1000), Piece(6, 1000));
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &before, nullptr);
}

}  // namespace
}  // namespace vr
