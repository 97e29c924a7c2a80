#include "companions/common/record_files.h"

#include <cstring>

namespace rec {

int DirectRecordFile::open_direct(std::string_view name, Status status, int length) {
  if (length < 1) {
    name_ = std::string(name);
    return fail(kBadArgument, "open");
  }
  length_ = length;
  int rc = open_file(name, status, Access::ReadWrite, "open");
  // Records are read and written in place while other code may touch the
  // same file between calls: no stdio buffer may hold stale bytes.
  if (rc == kOk) std::setvbuf(file_, nullptr, _IONBF, 0);
  return rc;
}

int BinaryRecordFile::records() {
  if (!file_) return 0;
  if (std::fseek(file_, 0, SEEK_END) != 0) return 0;
  long size = std::ftell(file_);
  return size < 0 ? 0 : static_cast<int>(size / length_);
}

int BinaryRecordFile::write(int record, const void* data, std::size_t size) {
  if (!file_) return not_open();
  if (error_) return error_;
  if (record < 1 || size > static_cast<std::size_t>(length_)) return kBadRecordNumber;
  std::string bytes(static_cast<std::size_t>(length_), '\0');
  if (size) std::memcpy(bytes.data(), data, size);
  // Seeking past the end and writing leaves zero bytes in the gap.
  if (std::fseek(file_, static_cast<long>(record - 1) * length_, SEEK_SET) != 0 ||
      std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
    return fail(kWriteFailed, "write");
  return kOk;
}

int BinaryRecordFile::read(int record, void* dst, std::size_t size) {
  if (!file_) return not_open();
  if (record < 1 || size > static_cast<std::size_t>(length_)) return kBadRecordNumber;
  if (std::fseek(file_, static_cast<long>(record - 1) * length_, SEEK_SET) != 0) return kEndOfFile;
  std::size_t got = size ? std::fread(dst, 1, size, file_) : 0;
  if (std::ferror(file_)) return fail(kReadFailed, "read");
  return got == size ? kOk : kEndOfFile;
}

int BinaryRecordFile::close(Disposition disp) {
  if (!file_) return not_open();
  if (std::fflush(file_) != 0) fail(kWriteFailed, "close");
  if (close_file(disp) != kOk) fail(kWriteFailed, "close");
  return error_;
}

} // namespace rec
