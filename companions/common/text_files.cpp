/*
 * Reads and writes CR LF text, line by line in TextFile and by record number in TextRecordFile.
 * Both may read and write the same stream in turn, hence the settle() calls before the transfers.
 * The sequential file goes on from the stream's own position, while the direct one works out a
 * byte offset from the record number. Running out of data or meeting a bad number is only
 * returned; a failed transfer is remembered and stops later writes.
 */
#include "companions/common/record_files.h"

#include "platform/sys/sys.h"

#include <unistd.h>

namespace rec {

namespace {

// Switching between reading and writing a stdio stream needs a seek.
void settle(std::FILE* f) { std::fseek(f, 0, SEEK_CUR); }

bool is_separator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

std::vector<std::string> split_free_list(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_separator(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !is_separator(line[i])) ++i;
    // Runs of separators count as one, so "1,,2" gives two words and no empty one between them; a
    // blank line gives none.
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

// ---- sequential text file --------------------------------------------------

int TextFile::open(std::string_view name, Status status) {
  // Cleared on each open, so that the first write to the new file cuts it again.
  written_ = false;
  return open_file(name, status, Access::ReadWrite, "open");
}

int TextFile::read_line(std::string& line) {
  line.clear();
  if (!file_) return not_open();
  settle(file_);
  int c = std::fgetc(file_);
  // The end of the file does not go through fail(), so a caller can read up to it and then append
  // with write_line.
  if (c == EOF) return std::ferror(file_) ? fail(kReadFailed, "read") : kEndOfFile;
  while (c != EOF && c != '\n') {
    line += static_cast<char>(c);
    c = std::fgetc(file_);
  }
  if (std::ferror(file_)) return fail(kReadFailed, "read");
  // Only a CR right before the line end is dropped; one inside the line stays in the text.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return kOk;
}

int TextFile::read_values(std::size_t count, std::vector<double>& out) {
  out.clear();
  std::string line;
  while (out.size() < count) {
    int rc = read_line(line);
    if (rc != kOk) return rc;
    for (const std::string& w : split_free_list(line)) {
      // With count 3 and the lines "1 2 3 4" and "5", the 4 is dropped here and the next call
      // starts at 5.
      if (out.size() == count) break;
      double v = 0;
      if (!psys::parse_double(w, v)) return kBadField;
      out.push_back(v);
    }
  }
  return kOk;
}

int TextFile::write_line(std::string_view line) {
  if (!file_) return not_open();
  if (error_) return error_;
  settle(file_);
  if (!written_) {
    // A sequential file written anew holds only what is written from here on.
    long pos = std::ftell(file_);
    // ftruncate works on the descriptor, beneath stdio's buffer, so the buffer is flushed first;
    // bytes still held in it could otherwise be written after the cut.
    if (pos < 0 || std::fflush(file_) != 0 || ::ftruncate(fileno(file_), pos) != 0) return fail(kWriteFailed, "write");
    written_ = true;
  }
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fputs("\r\n", file_) == EOF)
    return fail(kWriteFailed, "write");
  return kOk;
}

int TextFile::close(Disposition disp) {
  if (!file_) return not_open();
  if (std::fflush(file_) != 0) fail(kWriteFailed, "close");
  if (close_file(disp) != kOk) fail(kWriteFailed, "close");
  return error_;
}

// ---- direct-access text records ----------------------------------------------


int TextRecordFile::records() {
  if (!file_) return 0;
  settle(file_);
  if (std::fseek(file_, 0, SEEK_END) != 0) return 0;
  // With length 80 a record takes 82 bytes: 164 bytes give 166 / 82 = 2 records, 162 bytes (last
  // CR LF missing) still give 2, and 100 bytes give 1.
  long size = std::ftell(file_);
  // A last record whose line end is missing still counts.
  return size < 0 ? 0 : static_cast<int>((size + 2) / (length_ + 2));
}

int TextRecordFile::write(int record, std::string_view text) {
  if (!file_) return not_open();
  if (error_) return error_;
  if (record < 1) return kBadRecordNumber;
  const long rec_size = length_ + 2;
  std::string blank = psys::format_text("", length_) + "\r\n";
  int have = records();
  // Records between the end of the file and the one written read as blanks.
  if (have < record - 1) {
    // With 2 records of length 80 and record 5 to write, blanks for 3 and 4 go in from byte 164,
    // and record 5 then starts at byte 328.
    if (std::fseek(file_, static_cast<long>(have) * rec_size, SEEK_SET) != 0) return fail(kWriteFailed, "write");
    for (int r = have + 1; r < record; ++r)
      if (std::fwrite(blank.data(), 1, blank.size(), file_) != blank.size()) return fail(kWriteFailed, "write");
  }
  std::string data = psys::format_text(text, length_) + "\r\n";
  settle(file_);
  if (std::fseek(file_, static_cast<long>(record - 1) * rec_size, SEEK_SET) != 0 ||
      std::fwrite(data.data(), 1, data.size(), file_) != data.size())
    return fail(kWriteFailed, "write");
  return kOk;
}

int TextRecordFile::read(int record, std::string& text) {
  text.clear();
  if (!file_) return not_open();
  // A bad number is returned without being remembered, so the file stays usable.
  if (record < 1) return kBadRecordNumber;
  settle(file_);
  if (std::fseek(file_, static_cast<long>(record - 1) * (length_ + 2), SEEK_SET) != 0) return kEndOfFile;
  text.resize(static_cast<std::size_t>(length_));
  std::size_t got = std::fread(text.data(), 1, text.size(), file_);
  if (std::ferror(file_)) return fail(kReadFailed, "read");
  // The resize above filled the text with zero bytes; cutting it to what was read keeps them out
  // of the result.
  text.resize(got);
  if (got == 0) return kEndOfFile;
  // A short last line (no padding, no line end) still is a record; its
  // missing columns read as blanks.
  std::size_t eol = text.find_first_of("\r\n");
  // Whatever follows a line end inside these columns belongs to another line, so it is cut off
  // before the padding.
  if (eol != std::string::npos) text.resize(eol);
  text = psys::format_text(text, length_);
  return kOk;
}

int TextRecordFile::close(Disposition disp) {
  if (!file_) return not_open();
  if (std::fflush(file_) != 0) fail(kWriteFailed, "close");
  // The stream is closed even after a failed flush, and fail() keeps the earlier code, so the
  // result is the file's first failure.
  if (close_file(disp) != kOk) fail(kWriteFailed, "close");
  return error_;
}

} // namespace rec
