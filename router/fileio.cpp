/*
 * Puts text lines and drawing records on disk and reads them back, with failure handed to the
 * caller as a bool or status and no run stopped here. The writers remember a failed write until
 * the next open, so a caller may test single writes or just the result of close. Fixed-field
 * reading runs from read_line through the field functions to the platform's number readers.
 * Drawing data goes out as a count record followed by a point record, and the reader must ask for
 * them in that same order.
 */
#include "router/fileio.h"

#include "platform/sys/sys.h"

namespace corbeth {

// ---- text output -----------------------------------------------------------------

TextOut::~TextOut() { close(); }

bool TextOut::open(const std::string& path) {
  close();
  path_ = path;
  // Reset only after close, which may have set it for the previous file; that file's result is
  // dropped here.
  failed_ = false;
  f_ = psys::open_file(path, "wb");
  return f_ != nullptr;
}

bool TextOut::line(std::string_view text) {
  if (!f_) return false;
  // The failure sticks: after one short write, later lines still go to the file but report false.
  if (std::fwrite(text.data(), 1, text.size(), f_) != text.size() ||
      std::fwrite("\r\n", 1, 2, f_) != 2)
    failed_ = true;
  return !failed_;
}

bool TextOut::values(const float* v, int n, int w, int d, int per_line) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += psys::fortran_f(v[i], w, d);
    // A line goes out when it is full or the values end: 23 values at 10 a line give lines of 10,
    // 10 and 3.
    if ((i + 1) % per_line == 0 || i + 1 == n) {
      if (!line(s)) return false;
      s.clear();
    }
  }
  return !failed_;
}

bool TextOut::close(bool remove) {
  if (!f_) return !failed_;
  // Buffered text may reach the disk only here, so a full disk can show up first as a failed
  // fclose.
  if (std::fclose(f_) != 0) failed_ = true;
  f_ = nullptr;
  if (remove) psys::delete_file(path_);
  return !failed_;
}

// ---- text input ------------------------------------------------------------------

TextIn::~TextIn() { close(); }

bool TextIn::open(const std::string& path) {
  close();
  path_ = path;
  if (!psys::file_exists(path)) return false;
  f_ = psys::open_file(path, "rb");
  return f_ != nullptr;
}

bool TextIn::read_line(std::string& out) {
  out.clear();
  if (!f_) return false;
  int c;
  bool any = false;
  while ((c = std::fgetc(f_)) != EOF) {
    any = true;
    if (c == '\n') break;
    out.push_back(static_cast<char>(c));
  }
  // A last line without LF still counts as a line, and an empty line returns true with empty text;
  // only reading no byte at all returns false.
  if (!out.empty() && out.back() == '\r') out.pop_back();
  return any;
}

bool TextIn::values(float* out, int n, int w, int d, int per_line) {
  std::string ln;
  // Rounds up, so 23 values at 10 a line take 3 lines.
  int lines = n <= 0 ? 1 : (n + per_line - 1) / per_line;
  int k = 0;
  for (int l = 0; l < lines; ++l) {
    if (!read_line(ln)) return false;
    for (int j = 0; j < per_line && k < n; ++j, ++k)
      if (!field_f(ln, j * w, w, d, out[k])) return false;
  }
  return true;
}

void TextIn::close(bool remove) {
  if (f_) std::fclose(f_);
  f_ = nullptr;
  // Works from the remembered path, so the file is deleted even when it was closed earlier or
  // never opened.
  if (remove && !path_.empty()) psys::delete_file(path_);
}

void TextIn::rewind() {
  if (f_) std::rewind(f_);
}

bool field_f(std::string_view line, int col, int w, int d, float& out) {
  std::string field;
  // A line that ends inside the field gives a shorter field, and one that ends before it gives an
  // empty one; without this test substr would throw.
  if (static_cast<std::size_t>(col) < line.size()) field = std::string(line.substr(col, w));
  double v = 0.0;
  if (!psys::read_fortran_f(field, d, v)) return false;
  out = static_cast<float>(v);
  return true;
}

bool field_i(std::string_view line, int col, int w, long long& out) {
  std::string field;
  if (static_cast<std::size_t>(col) < line.size()) field = std::string(line.substr(col, w));
  return psys::read_fortran_i(field, out);
}

// ---- drawing output -------------------------------------------------------------

bool DrawingWriter::open(const std::string& path) {
  close();
  path_ = path;
  failed_ = false;
  return f_.open(path) == rec::kOk;
}

bool DrawingWriter::pair(const PointSlot* slots, int n) {
  // The count is stored in 16 signed bits, so more than 32767 slots cannot be written as one pair.
  if (!f_.is_open() || n < 0 || n > INT16_MAX) return false;
  std::string c;
  rec::put_i16(c, static_cast<std::int16_t>(n));
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(n) * 8);
  for (int i = 0; i < n; ++i) {
    rec::put_u32(bytes, slots[i].xw);
    rec::put_u32(bytes, slots[i].yw);
  }
  if (f_.write_record(c) != rec::kOk || f_.write_record(bytes) != rec::kOk) failed_ = true;
  return !failed_;
}

bool DrawingWriter::close(bool remove) {
  if (!f_.is_open()) return !failed_;
  if (f_.close(remove ? rec::Disposition::Delete : rec::Disposition::Keep) != rec::kOk) failed_ = true;
  // A file being discarded need not be whole, so earlier write failures no longer count.
  return !failed_ || remove;
}

// ---- drawing input ----------------------------------------------------------------

bool DrawingReader::open(const std::string& path) {
  close();
  path_ = path;
  held_ = false;
  if (!psys::file_exists(path)) return false;
  return f_.open(path) == rec::kOk;
}

DrawingReader::Status DrawingReader::record(std::string& bytes, std::size_t limit) {
  // A record read ahead comes before anything from the file; it was read under another limit, so
  // its size is checked again.
  if (held_) {
    held_ = false;
    bytes.swap(held_bytes_);
    return bytes.size() > limit ? kError : kOk;
  }
  if (!f_.is_open()) return kError;
  f_.set_max_record(limit);
  int r = f_.read_record(bytes);
  if (r == rec::kEndOfData) return kEnd;
  return r == rec::kOk ? kOk : kError;
}

DrawingReader::Status DrawingReader::count(std::int16_t& n) {
  std::string b;
  Status s = record(b, 64);
  if (s != kOk) return s;
  if (b.size() < 2) return kError;
  n = rec::get_i16(b.data());
  return kOk;
}

DrawingReader::Status DrawingReader::points(std::vector<PointSlot>& out, int n) {
  out.clear();
  std::string b;
  if (n < 0) return kError;
  Status s = record(b, static_cast<std::size_t>(n) * 8 + 64);
  // The end of data is an error here, because a count must be followed by its points. For n = 3
  // the record needs 24 bytes, may hold up to 88, and the surplus is ignored.
  if (s != kOk) return kError;
  if (b.size() < static_cast<std::size_t>(n) * 8) return kError;
  out.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    out[static_cast<std::size_t>(i)].xw = rec::get_u32(b.data() + static_cast<std::size_t>(i) * 8);
    out[static_cast<std::size_t>(i)].yw = rec::get_u32(b.data() + static_cast<std::size_t>(i) * 8 + 4);
  }
  return kOk;
}

void DrawingReader::skip_empty() {
  std::string b;
  if (record(b, 64) != kOk) return; // the end: nothing to hold
  if (b.empty()) return;
  // A record with bytes in it is already the next count, so it is kept for the next call of
  // record.
  held_bytes_.swap(b);
  held_ = true;
}

void DrawingReader::close(bool remove) {
  held_ = false;
  if (f_.is_open()) f_.close();
  if (remove && !path_.empty()) psys::delete_file(path_);
}

bool read_drawing(const std::string& path, std::vector<std::vector<PointSlot>>& records) {
  records.clear();
  DrawingReader r;
  if (!r.open(path)) return false;
  for (;;) {
    std::int16_t n = 0;
    DrawingReader::Status s = r.count(n);
    // The file may end only where a count is due. On a false return, the records read so far stay
    // in the list.
    if (s == DrawingReader::kEnd) return true;
    if (s != DrawingReader::kOk || n < 0) return false;
    std::vector<PointSlot> pts;
    if (n == 0) {
      // An empty pair: its point record holds nothing (and may be missing).
      r.skip_empty();
      records.push_back({});
      continue;
    }
    if (r.points(pts, n) != DrawingReader::kOk) return false;
    records.push_back(std::move(pts));
  }
}

bool write_drawing(const std::string& path, const std::vector<std::vector<PointSlot>>& records) {
  DrawingWriter w;
  if (!w.open(path)) return false;
  for (const auto& r : records)
    if (!w.pair(r.data(), static_cast<int>(r.size()))) return false;
  // The end byte is written by close, so its result decides whether the file is complete.
  return w.close();
}

} // namespace corbeth
