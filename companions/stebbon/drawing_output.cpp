#include "companions/stebbon/drawing_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "companions/common/record_files.h"
#include "platform/sys/sys.h"

namespace stebbon {

namespace {

mode_t new_file_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void put_le32(unsigned char* at, std::uint32_t v) {
  at[0] = static_cast<unsigned char>(v);
  at[1] = static_cast<unsigned char>(v >> 8);
  at[2] = static_cast<unsigned char>(v >> 16);
  at[3] = static_cast<unsigned char>(v >> 24);
}

} // namespace

int DrawingOutput::fail(int code) {
  if (!error_) error_ = code;
  return error_;
}

int DrawingOutput::open(std::string_view name) {
  abandon();
  error_ = 0;
  used_ = 0;
  // Raw calls below: the file system's own bytes of the name.
  const std::string path = psys::native_path(name);
  if (path.empty()) return fail(rec::kBadArgument);
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  // A folder, or a drawing the user may not write, is refused as before:
  // renaming over it would bypass its protection.
  if (exists && (S_ISDIR(st.st_mode) || ::access(path.c_str(), W_OK) != 0)) return fail(rec::kOpenFailed);
  target_ = path;
  if (exists) { // through a link: the link stays, the drawing it names is replaced
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    }
  }
  if (!exists || S_ISREG(st.st_mode)) {
    const std::string dir = psys::folder_of(target_);
    temp_ = (dir.empty() ? std::string() : dir + "/") + "." + psys::file_name_of(target_) + ".XXXXXX";
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ >= 0) {
      replace_ = true;
      (void)::fchmod(fd_, exists ? (st.st_mode & 07777) : new_file_mode());
      if (exists && ::geteuid() == 0) (void)::fchown(fd_, st.st_uid, st.st_gid);
    } else {
      temp_.clear();
      if (!exists) return fail(rec::kOpenFailed);
    }
  }
  if (fd_ < 0) {
    // A device, or a drawing in a folder where no new file may be made:
    // written in place, cut only when the drawing is complete.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) return fail(rec::kOpenFailed);
  }
  const unsigned char lead = rec::kSegLead;
  put(&lead, 1);
  return rec::kOk;
}

void DrawingOutput::flush() {
  std::size_t done = 0;
  while (!error_ && done < used_) {
    ssize_t n = ::write(fd_, buf_ + done, used_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail(rec::kWriteFailed);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  used_ = 0;
}

void DrawingOutput::put(const void* data, std::size_t n) {
  if (used_ + n > kBufferBytes) flush();
  std::memcpy(buf_ + used_, data, n);
  used_ += n;
}

void DrawingOutput::write_pairs(const std::uint32_t* xy, int n) {
  if (fd_ < 0 || n < 0) return;
  const unsigned char count[4] = {2, static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8), 2};
  put(count, sizeof count);
  // The pair record in segments of 128 bytes (16 entries): every one but the
  // last carries the length byte 0x81, the last its own length (0 to 128).
  std::size_t left = 8 * static_cast<std::size_t>(n);
  const std::uint32_t* from = xy;
  do {
    const std::size_t seg = left > rec::kSegData ? rec::kSegData : left;
    const auto len = static_cast<unsigned char>(left > rec::kSegData ? rec::kSegMore : seg);
    if (used_ + seg + 2 > kBufferBytes) flush();
    unsigned char* at = buf_ + used_;
    *at++ = len;
    if constexpr (std::endian::native == std::endian::little) {
      if (seg) std::memcpy(at, from, seg); // the words are already in the file's order
      at += seg;
      from += seg / 4;
    } else {
      for (std::size_t k = 0; k < seg / 4; ++k, at += 4) put_le32(at, *from++);
    }
    *at = len;
    used_ += seg + 2;
    left -= seg;
  } while (left > 0);
}

int DrawingOutput::commit() {
  if (fd_ < 0) return error_ ? error_ : rec::kNotOpen;
  const unsigned char end = rec::kSegEnd;
  put(&end, 1);
  flush();
  if (!error_ && !replace_) { // written in place: drop what is left of the old drawing
    struct stat st {};
    off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && at >= 0 && ::ftruncate(fd_, at) != 0)
      fail(rec::kWriteFailed);
  }
  if (::close(fd_) != 0) fail(rec::kWriteFailed);
  fd_ = -1;
  if (replace_) {
    if (!error_ && ::rename(temp_.c_str(), target_.c_str()) != 0) fail(rec::kWriteFailed);
    if (error_) ::unlink(temp_.c_str());
  }
  replace_ = false;
  temp_.clear();
  return error_;
}

void DrawingOutput::abandon() {
  if (fd_ >= 0) ::close(fd_);
  if (replace_) ::unlink(temp_.c_str());
  fd_ = -1;
  replace_ = false;
  temp_.clear();
  used_ = 0;
}

} // namespace stebbon
