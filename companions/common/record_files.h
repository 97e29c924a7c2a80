// Record files shared by the companion libraries (and readable by anyone who
// needs the byte layouts):
//
//  - SegmentedWriter / SegmentedReader: the drawing files (.i, .b, .I). A lead
//    byte 0x4B, then each record cut into segments of at most 128 data bytes
//    framed by a length byte on both sides (0x81 for a full segment that is
//    followed by more, else the data length 0..128), and the end byte 0x82.
//  - TextFile: sequential text lines ending in CR LF.
//  - TextRecordFile: fixed records of R characters plus CR LF, addressed by
//    number from 1 (record r at byte (r-1)*(R+2)).
//  - BinaryRecordFile: fixed records of R bytes, no framing, zero-padded.
//  - FieldWriter / FieldReader: Fortran-style fixed-column fields (Iw, Iw.m,
//    Fw.d, Aw, literals) over locale-free number formatting.
//
// Nothing here ends the process. Every operation returns 0 or an error code
// (rec::Error); a file object remembers its first failure, and after a failed
// open every later call does nothing and returns that failure again.
// Names are relative to the current folder, matched without regard to case,
// and may use backslashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace rec {

enum Error : int {
  kOk = 0,
  kNotFound = 1,        // opened as existing, but there is no such file
  kAlreadyExists = 2,   // opened as new, but the file exists
  kOpenFailed = 3,      // the system refused the open (folder missing, no rights ...)
  kWriteFailed = 4,     // short write, disk full, flush or close failed
  kReadFailed = 5,      // the system reported an I/O error while reading
  kEndOfFile = 6,       // the file ended where more data was expected
  kEndOfData = 7,       // segmented file: the end byte was read (the normal end)
  kBadLeadByte = 8,     // segmented file: the first byte is not 0x4B
  kBadFrame = 9,        // segmented file: a length byte is invalid or unmatched
  kRecordTooShort = 10, // a read asked for more bytes than the record holds
  kNotOpen = 11,        // the file is not open
  kBadRecordNumber = 12,// record number below 1, or data longer than the record
  kBadField = 13,       // a text field does not hold a number
  kBadArgument = 14,    // a name longer than allowed, an empty name ...
};

// Short English description of an error code, for messages.
const char* error_text(int code);

enum class Status { Existing, New, Either };
enum class Disposition { Keep, Delete };

// Framing bytes of the segmented record file.
constexpr std::uint8_t kSegLead = 0x4B;
constexpr std::uint8_t kSegEnd = 0x82;
constexpr std::uint8_t kSegMore = 0x81;
constexpr std::size_t kSegData = 128;

// Bytes of one segmented record as stored (without lead and end bytes).
std::string frame_record(const void* data, std::size_t size);

// Little-endian value packing for building binary records.
void put_i16(std::string& out, std::int16_t v);
void put_i32(std::string& out, std::int32_t v);
void put_u32(std::string& out, std::uint32_t v);
void put_f32(std::string& out, float v);
std::int16_t get_i16(const void* p);
std::int32_t get_i32(const void* p);
std::uint32_t get_u32(const void* p);
float get_f32(const void* p);

// Common state of every file kind: the name, the stream and the first failure.
class RecordFileBase {
public:
  RecordFileBase() = default;
  RecordFileBase(const RecordFileBase&) = delete;
  RecordFileBase& operator=(const RecordFileBase&) = delete;
  ~RecordFileBase();

  bool is_open() const { return file_ != nullptr; }
  // The first failure since the last open (0 when none).
  int error() const { return error_; }
  // "<operation> <name>: <error text>" for the first failure, empty when none.
  const std::string& message() const { return message_; }
  const std::string& name() const { return name_; }

protected:
  enum class Access { Read, ReadWrite, Truncate };
  // Opens `name` as `status` asks. ReadWrite falls back to reading only when
  // the file may not be written (later writes then fail); Truncate empties it.
  int open_file(std::string_view name, Status status, Access access, const char* op);
  // Works on a stream the caller opened and will close; close() only lets go of it.
  int attach_file(std::FILE* stream, std::string_view name);
  int fail(int code, const char* op);
  // Closes the stream; the result is kWriteFailed when buffered data could not
  // be written. Delete removes the file (also after a failure).
  int close_file(Disposition disp);
  // A call on a file that is not open: the remembered failure, or kNotOpen.
  int not_open() const { return error_ ? error_ : kNotOpen; }

  std::FILE* file_ = nullptr;
  std::string name_;
  std::string path_; // resolved path of the open file
  int error_ = 0;
  std::string message_;
  bool borrowed_ = false;
};

// Sequential writer of a segmented record file. open() writes the lead byte
// (an existing file is cut to nothing first), close() the end byte.
class SegmentedWriter : public RecordFileBase {
public:
  ~SegmentedWriter();
  int open(std::string_view name, Status status = Status::Either);
  int write_record(const void* data, std::size_t size);
  int write_record(std::string_view bytes) { return write_record(bytes.data(), bytes.size()); }
  // Writes the end byte and closes. Returns the first failure of the file's
  // life (open, writes or close), so a caller that only looks here learns it.
  int close(Disposition disp = Disposition::Keep);
};

// Sequential reader of a segmented record file.
class SegmentedReader : public RecordFileBase {
public:
  int open(std::string_view name); // checks the lead byte
  // Reads from the caller's stream, from its current position (the lead
  // byte); close() leaves the stream open. `name` is for messages.
  int attach(std::FILE* stream, std::string_view name);
  // Reads the next whole record. kEndOfData at the end byte (normal end);
  // kEndOfFile when the file stops without it; kBadFrame on broken framing.
  int read_record(std::string& bytes);
  // Reads the first `size` bytes of the next record and skips the rest.
  // kRecordTooShort when the record holds fewer bytes (the record is consumed).
  int read(void* dst, std::size_t size);
  int close();
  // Caps a record's size; a longer one is kBadFrame (protects callers from
  // a corrupt file that never ends its record). Default 16 MiB.
  void set_max_record(std::size_t bytes) { max_record_ = bytes; }

private:
  int read_lead();
  std::size_t max_record_ = std::size_t(16) << 20;
};

// Sequential text file of CR LF lines.
class TextFile : public RecordFileBase {
public:
  int open(std::string_view name, Status status = Status::Either);
  // Reads one line without its line end (a lone LF also ends a line).
  // kEndOfFile when no character is left.
  int read_line(std::string& line);
  // Reads `count` numbers of a free list: separated by blanks, commas or
  // line ends, over as many lines as needed. kBadField on a non-number,
  // kEndOfFile when the file ends first (the values read stay in `out`).
  // As in list-directed input, the rest of the last line read is dropped.
  int read_values(std::size_t count, std::vector<double>& out);
  // Writes the line and CR LF. The first write after open or after reads cuts
  // the file at the current position.
  int write_line(std::string_view line);
  int close(Disposition disp = Disposition::Keep);

private:
  bool written_ = false;
};

// A file of fixed-length records read and written in place. Unbuffered:
// other code may edit the file between two calls.
class DirectRecordFile : public RecordFileBase {
public:
  int length() const { return length_; }

protected:
  int open_direct(std::string_view name, Status status, int length);
  int length_ = 0;
};

// Direct-access text records of `length` characters plus CR LF.
class TextRecordFile : public DirectRecordFile {
public:
  int open(std::string_view name, Status status, int length = 80) { return open_direct(name, status, length); }
  // Writes record `record` (from 1), blank-padded or cut to the length.
  // A record beyond the end of the file extends it (gaps become blank records).
  int write(int record, std::string_view text);
  // Reads the record's characters (without CR LF); a short last line is
  // blank-padded to the length. kEndOfFile beyond the end.
  int read(int record, std::string& text);
  // Number of whole records in the file.
  int records();
  int close(Disposition disp = Disposition::Keep);
};

// Direct-access binary records of `length` bytes.
class BinaryRecordFile : public DirectRecordFile {
public:
  int open(std::string_view name, Status status, int length) { return open_direct(name, status, length); }
  // Writes `size` bytes (at most the length) and zero-pads the record.
  // Writing beyond the end extends the file (gaps become zero records).
  int write(int record, const void* data, std::size_t size);
  // Reads the first `size` bytes of the record (at most the length).
  // kEndOfFile when the file ends before those bytes.
  int read(int record, void* dst, std::size_t size);
  int records();
  int close(Disposition disp = Disposition::Keep);
};

// Builds one text record from fixed-width fields. Values too wide for their
// field come out as asterisks of the field's width.
class FieldWriter {
public:
  FieldWriter& i(long long v, int w, int m = 0); // Iw, Iw.m
  FieldWriter& f(double v, int w, int d);        // Fw.d
  FieldWriter& a(std::string_view s, int w);     // Aw: blank-padded or cut
  FieldWriter& lit(std::string_view s);          // literal characters
  FieldWriter& x(int n);                         // n blanks
  const std::string& str() const { return s_; }
  int column() const { return static_cast<int>(s_.size()); }

private:
  std::string s_;
};

// Reads fixed-width fields from one line: columns beyond the line's end read
// as blanks, a blank numeric field reads as 0. ok() is false from the first
// field that does not hold a number (later fields read nothing).
class FieldReader {
public:
  explicit FieldReader(std::string_view line) : line_(line) {} // keeps its own copy
  FieldReader& i(int w, long long& out);
  FieldReader& i(int w, std::int32_t& out);
  FieldReader& i(int w, std::int16_t& out);
  FieldReader& f(int w, int d, double& out);
  FieldReader& f(int w, int d, float& out);
  FieldReader& a(int w, std::string& out);
  FieldReader& x(int n); // skip n columns (literals too)
  bool ok() const { return ok_; }
  int error() const { return ok_ ? kOk : kBadField; }
  int column() const { return static_cast<int>(pos_); }

private:
  std::string_view take(int w);
  std::string line_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// Splits a free list ("1, 2  3,4") into its words.
std::vector<std::string> split_free_list(std::string_view line);

} // namespace rec
