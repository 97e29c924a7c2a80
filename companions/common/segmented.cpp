/*
 * Writes and reads records cut into length-framed segments between a lead byte and an end byte.
 * frame_record lays out one record in memory and the writer stores it with one fwrite; the reader
 * checks the lead byte on open or attach, then joins segments until one is not marked as
 * continued. I/O and framing errors go through fail() and are remembered, while the end of the
 * records and a too short record are only returned.
 */
#include "companions/common/record_files.h"

#include <cstring>

namespace rec {

std::string frame_record(const void* data, std::size_t size) {
  auto p = static_cast<const char*>(data);
  std::string out;
  // Two length bytes for each segment: 300 bytes make 300 / 128 + 1 = 3 segments of 128, 128 and
  // 44, stored in 306 bytes.
  out.reserve(size + 2 * (size / kSegData + 1));
  // Every segment but the last carries 128 bytes and the length byte 0x81;
  // the last one carries the rest (0..128 bytes) and its own length.
  while (size > kSegData) {
    out += static_cast<char>(kSegMore);
    out.append(p, kSegData);
    out += static_cast<char>(kSegMore);
    p += kSegData;
    size -= kSegData;
  }
  // A record of exactly 128 bytes skips the loop and gets the length byte 0x80 on both sides; an
  // empty record is just two zero bytes.
  out += static_cast<char>(size);
  out.append(p, size);
  out += static_cast<char>(size);
  return out;
}

// Runs before the base destructor, which would close the stream without the end byte.
SegmentedWriter::~SegmentedWriter() {
  if (is_open()) close();
}

int SegmentedWriter::open(std::string_view name, Status status) {
  if (file_) close(); // a file left open still gets its end byte
  int rc = open_file(name, status, Access::Truncate, "open");
  if (rc != kOk) return rc;
  if (std::fputc(kSegLead, file_) == EOF) return fail(kWriteFailed, "write");
  return kOk;
}

int SegmentedWriter::write_record(const void* data, std::size_t size) {
  if (!file_) return not_open();
  if (error_) return error_;
  std::string framed = frame_record(data, size);
  if (std::fwrite(framed.data(), 1, framed.size(), file_) != framed.size()) return fail(kWriteFailed, "write");
  return kOk;
}

int SegmentedWriter::close(Disposition disp) {
  if (!file_) return not_open();
  // The end byte marks a complete file, so it is left out once a write has failed.
  if (!error_ && std::fputc(kSegEnd, file_) == EOF) fail(kWriteFailed, "write");
  if (!error_ && std::fflush(file_) != 0) fail(kWriteFailed, "close");
  if (close_file(disp) != kOk) fail(kWriteFailed, "close");
  return error_;
}

int SegmentedReader::open(std::string_view name) {
  int rc = open_file(name, Status::Existing, Access::Read, "open");
  if (rc != kOk) return rc;
  return read_lead();
}

int SegmentedReader::attach(std::FILE* stream, std::string_view name) {
  int rc = attach_file(stream, name);
  if (rc != kOk) return rc;
  return read_lead();
}

int SegmentedReader::read_lead() {
  int c = std::fgetc(file_);
  if (c == EOF) return fail(std::ferror(file_) ? kReadFailed : kEndOfFile, "read");
  if (c != kSegLead) return fail(kBadLeadByte, "read");
  return kOk;
}

// The stream is this reader's alone while it reads: its bytes are taken
// without stdio's lock, one or two calls a segment.
int SegmentedReader::read_record(std::string& bytes) {
  bytes.clear();
  if (!file_) return not_open();
  bool first = true;
  for (;;) {
    int open_len = getc_unlocked(file_);
    if (open_len == EOF) return fail(std::ferror(file_) ? kReadFailed : kEndOfFile, "read");
    // 0x82 ends the data only where a new record may begin. After a 0x81 segment it falls through
    // to the next check and counts as broken framing.
    if (first && open_len == kSegEnd) return kEndOfData;
    if (open_len > kSegMore) return fail(kBadFrame, "read");
    std::size_t n = open_len == kSegMore ? kSegData : static_cast<std::size_t>(open_len);
    // Checked before the buffer grows, so a damaged file cannot push it past the cap.
    if (bytes.size() + n > max_record_) return fail(kBadFrame, "read");
    std::size_t at = bytes.size();
    bytes.resize(at + n);
    if (std::fread(bytes.data() + at, 1, n, file_) != n)
      return fail(std::ferror(file_) ? kReadFailed : kEndOfFile, "read");
    int close_len = getc_unlocked(file_);
    if (close_len == EOF) return fail(std::ferror(file_) ? kReadFailed : kEndOfFile, "read");
    if (close_len != open_len) return fail(kBadFrame, "read");
    // 0x80 and 0x81 both frame 128 bytes, but only 0x81 says that the record goes on.
    if (open_len != kSegMore) return kOk;
    first = false;
  }
}

int SegmentedReader::read(void* dst, std::size_t size) {
  std::string bytes;
  int rc = read_record(bytes);
  if (rc != kOk) return rc;
  // The record is already consumed and the code is not remembered, so the next call carries on
  // with the following record.
  if (bytes.size() < size) return kRecordTooShort;
  if (size) std::memcpy(dst, bytes.data(), size);
  return kOk;
}

int SegmentedReader::close() {
  if (!file_) return not_open();
  close_file(Disposition::Keep);
  return kOk;
}

} // namespace rec
