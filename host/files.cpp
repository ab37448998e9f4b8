// Files and directories on a POSIX system, shared by both hosts.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/file_faults.h"
#include "host/host.h"
#include "host/native_path.h"

HostFileFaultState HostFileFaults;

void ResetHostFileFaults() { HostFileFaults = HostFileFaultState(); }

// The names the program builds itself are the current directory followed by "\" and its own
// names, with "\" between them (its "\battmem\" directory); only those separators are mapped.
// The current directory's name and every other path (what the user typed) are used as they
// are, so that a "\" in them stays part of a name, as the platform has it.
std::string NativePath(const std::string& path) {
  const std::string ownNames = HostCurrentDirectory() + "\\";
  if (path.compare(0, ownNames.size(), ownNames) != 0) return path;
  std::string native = path;
  for (size_t i = ownNames.size() - 1; i < native.size(); i++)
    if (native[i] == '\\') native[i] = '/';
  return native;
}

namespace {

// Takes up to want bytes from a fault budget; returns how many may pass (want when unlimited).
size_t TakeFromBudget(int64_t& budget, size_t want) {
  if (budget < 0) return want;
  size_t granted = uint64_t(budget) < want ? size_t(budget) : want;
  budget -= int64_t(granted);
  return granted;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    size_t allowed = TakeFromBudget(HostFileFaults.WriteBudget, size);
    if (allowed == 0) {
      errno = ENOSPC;
      return false;
    }
    ssize_t written = ::write(fd, data, allowed);
    if (written <= 0) return false;
    data += written;
    size -= size_t(written);
  }
  return true;
}

}  // namespace

bool HostFileExists(const std::string& path) {
  struct stat info;
  return ::stat(NativePath(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool HostDirectoryExists(const std::string& path) {
  struct stat info;
  return ::stat(NativePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool HostCreateDirectory(const std::string& path) { return ::mkdir(NativePath(path).c_str(), 0777) == 0; }

std::string HostCurrentDirectory() {
  char buffer[4096];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return ".";
  return buffer;
}

// Opened without blocking, so that a FIFO or device at the path is refused instead of
// waiting for a writer.
int64_t HostFileLength(const std::string& path) {
  int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info;
  int64_t length = -1;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) length = info.st_size;
  ::close(fd);
  return length;
}

bool HostReadFile(const std::string& path, std::vector<uint8_t>& data, uint64_t maxBytes) {
  data.clear();
  int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  uint8_t chunk[65536];
  bool ok = true;
  while (data.size() < maxBytes) {
    size_t want = sizeof chunk;
    if (maxBytes - data.size() < want) want = size_t(maxBytes - data.size());
    want = TakeFromBudget(HostFileFaults.ReadBudget, want);
    if (want == 0) {
      ok = false;
      break;
    }
    ssize_t got = ::read(fd, chunk, want);
    if (got < 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    data.insert(data.end(), chunk, chunk + got);
  }
  ::close(fd);
  return ok;
}

bool HostWriteFile(const std::string& path, const uint8_t* data, size_t size) {
  int fd = ::open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data, size);
  return ::close(fd) == 0 && ok;
}

bool HostWriteFileAtomic(const std::string& path, const uint8_t* data, size_t size) {
  std::string target = NativePath(path);
  // Through a link, the file it points to is replaced, and the link stays.
  if (char* real = ::realpath(target.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  // An existing file is replaced only where it could be opened for writing: a file made
  // read-only (no write permission for anyone) is kept, also for a user whom the system lets
  // write anything. The new file takes over the old one's permissions.
  struct stat old;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && (!(old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) || ::access(target.c_str(), W_OK) != 0))
    return false;
  std::string temporary = target + ".tmp";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return false;
  bool ok = (!exists || ::fchmod(fd, old.st_mode & 07777) == 0) && WriteAll(fd, data, size) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && HostFileFaults.EndBeforeRename) return false;
  if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

bool HostTouchFile(const std::string& path) {
  int fd = ::open(NativePath(path).c_str(), O_WRONLY | O_CREAT, 0666);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}
