// The router's files: CR LF text files written and read through fixed fields,
// and drawing files in the segmented record framing (count record, point
// record). A failed write or an unreadable required record ends the run
// (RouterStop) with a message naming the file; reads that the router treats
// as optional report their status instead.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "companions/common/record_files.h"
#include "router/slots.h"

namespace corbeth {

class RouterContext;

// Sequential text output, CR LF line ends.
class TextOut {
public:
  TextOut() = default;
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;
  ~TextOut();
  // Creates or empties the file. False when it cannot be opened.
  bool open(const std::string& path);
  bool is_open() const { return f_ != nullptr; }
  // Writes the line and CR LF; false on a failed write.
  bool line(std::string_view text);
  // Values in fields Fw.d, `per_line` to a line (a list longer than the
  // descriptors continues on the next line); nothing written for n = 0.
  bool values(const float* v, int n, int w, int d, int per_line = 10);
  bool close(bool remove = false);
  const std::string& path() const { return path_; }

private:
  std::FILE* f_ = nullptr;
  std::string path_;
  bool failed_ = false;
};

// Sequential text input; a line ends at LF, a CR before it is dropped.
class TextIn {
public:
  TextIn() = default;
  TextIn(const TextIn&) = delete;
  TextIn& operator=(const TextIn&) = delete;
  ~TextIn();
  bool open(const std::string& path); // false when missing or unreadable
  bool is_open() const { return f_ != nullptr; }
  bool read_line(std::string& out); // false at the end or on a read error
  // Reads n values in fields Fw.d, `per_line` a line; at least one line is
  // consumed even when n is 0. False when a line is missing or a field is
  // not a number.
  bool values(float* out, int n, int w, int d, int per_line = 10);
  void close(bool remove = false);
  void rewind();
  const std::string& path() const { return path_; }

private:
  std::FILE* f_ = nullptr;
  std::string path_;
};

// Fixed fields of one line (columns beyond the line's end read as blanks).
bool field_f(std::string_view line, int col, int w, int d, float& out);
bool field_i(std::string_view line, int col, int w, long long& out);

// Drawing files: lead byte 0x4B, records in segments of at most 128 bytes
// framed by a length byte on both sides (129 for a full segment that
// continues), end byte 0x82.
class DrawingWriter {
public:
  DrawingWriter() = default;
  DrawingWriter(const DrawingWriter&) = delete;
  DrawingWriter& operator=(const DrawingWriter&) = delete;
  bool open(const std::string& path);
  bool is_open() const { return f_.is_open(); }
  // One count record and one point record of n slots (empty when n is 0).
  bool pair(const PointSlot* slots, int n);
  bool close(bool remove = false); // writes the end byte first
  const std::string& path() const { return path_; }

private:
  rec::SegmentedWriter f_;
  std::string path_;
  bool failed_ = false;
};

class DrawingReader {
public:
  enum Status { kOk = 0, kEnd = 1, kError = -1 };
  DrawingReader() = default;
  DrawingReader(const DrawingReader&) = delete;
  DrawingReader& operator=(const DrawingReader&) = delete;
  bool open(const std::string& path); // false when missing or the lead byte is wrong
  bool is_open() const { return f_.is_open(); }
  // Reads one record (at most `limit` bytes are accepted).
  Status record(std::string& bytes, std::size_t limit = 1u << 20);
  // Count record: its first two bytes as a signed 16-bit count.
  Status count(std::int16_t& n);
  // Point record of n pairs into `out` (kError when it holds fewer bytes).
  Status points(std::vector<PointSlot>& out, int n);
  // Consumes the empty point record that follows a count of 0, when there is one.
  void skip_empty();
  void close(bool remove = false);
  const std::string& path() const { return path_; }

private:
  rec::SegmentedReader f_;
  std::string path_;
  bool held_ = false; // a record read ahead by skip_empty
  std::string held_bytes_;
};

// Reads a whole drawing file: every count record and point record in turn.
// False when the file cannot be opened or a record is broken.
bool read_drawing(const std::string& path, std::vector<std::vector<PointSlot>>& records);
// Writes a drawing file from records of slots (one record pair each).
bool write_drawing(const std::string& path, const std::vector<std::vector<PointSlot>>& records);

} // namespace corbeth
