// Fuzz target: the MHT writer over a page it did not write. The input is
// the page's HTML; a few files beside it ("a.jpg", "sub/b.png") and one
// outside its folder ("../outside.txt") can be referenced. Checks that the
// conversion answers, that a written archive is one multipart message with
// its boundary at the end, that no file outside the page's folder is
// ever packed, and that the page's part decodes to the page.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "output/HtmlToMht.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Streams.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Work() {
  static const fs::path dir = [] {
    char tmpl[] = "/tmp/vessa-fuzz-mht-XXXXXX";
    fs::path d = ::mkdtemp(tmpl) ? fs::path(tmpl) : fs::temp_directory_path();
    fs::create_directories(d / "page" / "sub");
    std::ofstream(d / "outside.txt") << "OUTSIDE-THE-FOLDER";
    std::ofstream(d / "page" / "a.jpg") << "\xFF\xD8\xFF\xE0 picture a";
    std::ofstream(d / "page" / "sub" / "b.png") << "\x89PNG picture b";
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path page = Work() / "page" / "index.html";
  const fs::path mht = Work() / "out.mht";
  {
    std::ofstream out(page, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  fs::remove(mht);
  AnsiString why;
  if (!vr::HtmlToMht(page.string(), mht.string(), &why)) {
    if (fs::exists(mht)) std::abort();  // a failure leaves no archive
    return 0;
  }
  const std::string bytes = vr::ReadFileBytes(mht.string());
  const std::string end = std::string("--") + vr::kMhtBoundary + "--\r\n";
  if (bytes.compare(0, 5, "From:") != 0) std::abort();
  if (bytes.size() < end.size() || bytes.compare(bytes.size() - end.size(), end.size(), end) != 0) std::abort();
  if (bytes.find("outside.txt") != std::string::npos) std::abort();
  // The page's part, its first, is the page's bytes.
  const std::string head = "Content-Location: thismessage:/index.html\r\n\r\n";
  const size_t from = bytes.find(head);
  if (from == std::string::npos) std::abort();
  const size_t to = bytes.find("\r\n\r\n--", from + head.size());
  if (to == std::string::npos) std::abort();
  if (vr::DecodeBase64(std::string_view(bytes).substr(from + head.size(), to - from - head.size())) !=
      std::string_view(reinterpret_cast<const char*>(data), size))
    std::abort();
  return 0;
}
