// TSpillFile: an unlinked private file, written and read at offsets.
#include "engine/TSpillFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Ostra_ConstUnit.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

namespace vr {

TSpillFile::TSpillFile(std::string what, const std::string& prefix) : what_(std::move(what)) {
  const AnsiString folder = GetPackageTempFolder();
  if (folder.empty()) throw EWriteError("cannot keep " + what_ + " on disk: no private temporary folder");
  std::string name = DiskPathForCreate(folder) + prefix + "-XXXXXX";
  fd_ = ::mkstemp(name.data());
  if (fd_ < 0) throw EWriteError("cannot create the spill file of " + what_ + " in " + folder + ": " + std::strerror(errno));
  ::unlink(name.c_str());
}

TSpillFile::~TSpillFile() { ::close(fd_); }

int64_t TSpillFile::Append(std::string_view bytes) {
  const int64_t at = end_;
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EWriteError("cannot write the spill file of " + what_ + ": " + std::strerror(errno));
    done += static_cast<size_t>(n);
  }
  end_ += static_cast<int64_t>(bytes.size());
  return at;
}

std::string TSpillFile::Read(int64_t at, int64_t size) {
  std::string bytes(static_cast<size_t>(size), '\0');
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EReadError("cannot read the spill file of " + what_ + ": " + std::strerror(errno));
    done += static_cast<size_t>(n);
  }
  return bytes;
}

}  // namespace vr
