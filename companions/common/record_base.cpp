/*
 * Holds what the record file kinds share: error texts, little-endian packing, and the opening,
 * borrowing and closing of one stdio stream. open_file and attach_file both let go of an earlier
 * stream and clear the remembered failure before they check their arguments, so error_ and
 * message_ describe the current file. fail() records the first failure, while close_file only
 * returns its result and leaves the recording to its caller.
 */
#include "companions/common/record_files.h"

#include "platform/sys/sys.h"

#include <cerrno>
#include <cstring>

namespace rec {

const char* error_text(int code) {
  switch (code) {
  case kOk: return "no error";
  case kNotFound: return "the file does not exist";
  case kAlreadyExists: return "the file already exists";
  case kOpenFailed: return "the file cannot be opened";
  case kWriteFailed: return "the file cannot be written (disk full or no rights)";
  case kReadFailed: return "the file cannot be read";
  case kEndOfFile: return "the file ends too early";
  case kEndOfData: return "end of records";
  case kBadLeadByte: return "not a drawing record file (wrong first byte)";
  case kBadFrame: return "broken record framing";
  case kRecordTooShort: return "the record is shorter than the data asked for";
  case kNotOpen: return "the file is not open";
  case kBadRecordNumber: return "record number or length out of range";
  case kBadField: return "a field does not hold a number";
  case kBadArgument: return "invalid file name or argument";
  }
  return "unknown error";
}

void put_i16(std::string& out, std::int16_t v) {
  // Going through the unsigned type keeps sign bits out of the shift: -2 is 0xFFFE and is stored
  // as FE FF.
  auto u = static_cast<std::uint16_t>(v);
  out += static_cast<char>(u & 0xFF);
  out += static_cast<char>(u >> 8);
}

void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put_i32(std::string& out, std::int32_t v) { put_u32(out, static_cast<std::uint32_t>(v)); }

void put_f32(std::string& out, float v) {
  std::uint32_t u;
  // Copies the bit pattern, where a cast would convert the number: 1.0f is 0x3F800000 and is
  // stored as 00 00 80 3F.
  std::memcpy(&u, &v, 4);
  put_u32(out, u);
}

std::uint32_t get_u32(const void* p) {
  auto b = static_cast<const unsigned char*>(p);
  // Each byte is widened to unsigned 32 bits before its shift; as a plain int, a high byte of 0x80
  // or more would be shifted into the sign bit.
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

std::int32_t get_i32(const void* p) { return static_cast<std::int32_t>(get_u32(p)); }

std::int16_t get_i16(const void* p) {
  auto b = static_cast<const unsigned char*>(p);
  return static_cast<std::int16_t>(std::uint16_t(b[0] | b[1] << 8));
}

float get_f32(const void* p) {
  std::uint32_t u = get_u32(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

RecordFileBase::~RecordFileBase() {
  if (file_ && !borrowed_) std::fclose(file_);
}

int RecordFileBase::fail(int code, const char* op) {
  // A later failure is still returned to its caller but does not replace the first, which is
  // usually the cause of the others.
  if (error_ == 0) {
    error_ = code;
    message_ = std::string(op) + " " + name_ + ": " + error_text(code);
  }
  return code;
}

int RecordFileBase::open_file(std::string_view name, Status status, Access access, const char* op) {
  // This also resets borrowed_; otherwise a file opened after a borrowed stream would never be
  // closed by this object.
  if (file_) close_file(Disposition::Keep);
  name_ = std::string(name);
  error_ = 0;
  message_.clear();
  // A zero byte inside the name would end it early at c_str(), and a different file would be
  // opened.
  if (name.empty() || name.find('\0') != std::string_view::npos) return fail(kBadArgument, op);
  path_ = psys::resolve_path(name);
  if (path_.empty()) return fail(kOpenFailed, op);
  const bool exists = psys::file_exists(path_);
  if (status == Status::Existing && !exists) return fail(kNotFound, op);
  if (status == Status::New && exists) return fail(kAlreadyExists, op);
  if (access == Access::Read) {
    if (!exists) return fail(kNotFound, op);
    file_ = std::fopen(path_.c_str(), "rb");
  } else if (access == Access::Truncate || !exists) {
    // "w+b" creates a missing file as well as emptying an existing one, so ReadWrite on a missing
    // file comes here too.
    file_ = std::fopen(path_.c_str(), "w+b");
  } else {
    file_ = std::fopen(path_.c_str(), "r+b");
    // errno must be read straight after the failed fopen, before another call can change it.
    if (!file_ && (errno == EACCES || errno == EROFS || errno == EPERM)) file_ = std::fopen(path_.c_str(), "rb");
  }
  if (!file_) return fail(kOpenFailed, op);
  return kOk;
}

int RecordFileBase::attach_file(std::FILE* stream, std::string_view name) {
  if (file_) close_file(Disposition::Keep);
  name_ = std::string(name);
  path_.clear();
  error_ = 0;
  message_.clear();
  if (!stream) return fail(kNotOpen, "open");
  file_ = stream;
  borrowed_ = true;
  return kOk;
}

int RecordFileBase::close_file(Disposition disp) {
  // Only a file this object opened may be deleted: after a failed open the
  // name may belong to a file that is none of our business.
  if (!file_) return kOk;
  if (borrowed_) { // the caller's stream: the caller closes it
    file_ = nullptr;
    borrowed_ = false;
    return kOk;
  }
  // fclose writes out what is still buffered, so a full disk may show only here. The stream is
  // gone whatever the result, hence file_ is cleared in both cases.
  int rc = std::fclose(file_) != 0 ? kWriteFailed : kOk;
  file_ = nullptr;
  if (disp == Disposition::Delete) psys::delete_file(path_);
  return rc;
}

} // namespace rec
