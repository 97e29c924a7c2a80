#include "router/fileio.h"

#include "platform/sys/sys.h"

namespace corbeth {

namespace {
constexpr unsigned char kLead = 0x4B;
constexpr unsigned char kEndByte = 0x82;
constexpr unsigned char kMore = 129;
constexpr std::size_t kSeg = 128;
} // namespace

// ---- text output -----------------------------------------------------------------

TextOut::~TextOut() { close(); }

bool TextOut::open(const std::string& path) {
  close();
  path_ = path;
  failed_ = false;
  f_ = psys::open_file(path, "wb");
  return f_ != nullptr;
}

bool TextOut::line(std::string_view text) {
  if (!f_) return false;
  if (std::fwrite(text.data(), 1, text.size(), f_) != text.size() ||
      std::fwrite("\r\n", 1, 2, f_) != 2)
    failed_ = true;
  return !failed_;
}

bool TextOut::values(const float* v, int n, int w, int d, int per_line) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += psys::fortran_f(v[i], w, d);
    if ((i + 1) % per_line == 0 || i + 1 == n) {
      if (!line(s)) return false;
      s.clear();
    }
  }
  return !failed_;
}

bool TextOut::close(bool remove) {
  if (!f_) return !failed_;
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
  if (!out.empty() && out.back() == '\r') out.pop_back();
  return any;
}

bool TextIn::values(float* out, int n, int w, int d, int per_line) {
  std::string ln;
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
  if (remove && !path_.empty()) psys::delete_file(path_);
}

void TextIn::rewind() {
  if (f_) std::rewind(f_);
}

bool field_f(std::string_view line, int col, int w, int d, float& out) {
  std::string field;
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

DrawingWriter::~DrawingWriter() { close(); }

bool DrawingWriter::open(const std::string& path) {
  close();
  path_ = path;
  failed_ = false;
  f_ = psys::open_file(path, "wb");
  if (!f_) return false;
  if (std::fputc(kLead, f_) == EOF) failed_ = true;
  return !failed_;
}

bool DrawingWriter::record(const void* data, std::size_t size) {
  if (!f_) return false;
  const auto* p = static_cast<const unsigned char*>(data);
  do {
    std::size_t take = size > kSeg ? kSeg : size;
    unsigned char len = size > kSeg ? kMore : static_cast<unsigned char>(take);
    if (std::fputc(len, f_) == EOF || std::fwrite(p, 1, take, f_) != take ||
        std::fputc(len, f_) == EOF) {
      failed_ = true;
      return false;
    }
    p += take;
    size -= take;
  } while (size > 0);
  return true;
}

bool DrawingWriter::pair(const PointSlot* slots, int n) {
  if (n < 0 || n > INT16_MAX) return false;
  std::int16_t c = static_cast<std::int16_t>(n);
  unsigned char cb[2] = {static_cast<unsigned char>(c & 0xff),
                         static_cast<unsigned char>((c >> 8) & 0xff)};
  if (!record(cb, 2)) return false;
  if (n == 0) return record(cb, 0); // the empty point record of an empty pair
  std::vector<unsigned char> bytes(static_cast<std::size_t>(n) * 8);
  for (int i = 0; i < n; ++i) {
    std::uint32_t w[2] = {slots[i].xw, slots[i].yw};
    for (int k = 0; k < 2; ++k)
      for (int b = 0; b < 4; ++b)
        bytes[static_cast<std::size_t>(i) * 8 + k * 4 + b] =
            static_cast<unsigned char>((w[k] >> (8 * b)) & 0xff);
  }
  return record(bytes.data(), bytes.size());
}

bool DrawingWriter::close(bool remove) {
  if (!f_) return !failed_;
  if (std::fputc(kEndByte, f_) == EOF) failed_ = true;
  if (std::fclose(f_) != 0) failed_ = true;
  f_ = nullptr;
  if (remove) psys::delete_file(path_);
  return !failed_;
}

// ---- drawing input ----------------------------------------------------------------

DrawingReader::~DrawingReader() { close(); }

bool DrawingReader::open(const std::string& path) {
  close();
  path_ = path;
  if (!psys::file_exists(path)) return false;
  f_ = psys::open_file(path, "rb");
  if (!f_) return false;
  if (std::fgetc(f_) != kLead) {
    close();
    return false;
  }
  return true;
}

DrawingReader::Status DrawingReader::record(std::vector<unsigned char>& bytes, std::size_t limit) {
  bytes.clear();
  if (!f_) return kError;
  for (;;) {
    int len = std::fgetc(f_);
    if (len == EOF) return bytes.empty() ? kEnd : kError; // a file cut short ends the data
    if (len == kEndByte && bytes.empty()) return kEnd;
    if (len > kMore) return kError;
    std::size_t take = len == kMore ? kSeg : static_cast<std::size_t>(len);
    if (bytes.size() + take > limit) return kError;
    std::size_t at = bytes.size();
    bytes.resize(at + take);
    if (take && std::fread(bytes.data() + at, 1, take, f_) != take) return kError;
    if (std::fgetc(f_) != len) return kError;
    if (len != kMore) return kOk;
  }
}

DrawingReader::Status DrawingReader::count(std::int16_t& n) {
  std::vector<unsigned char> b;
  Status s = record(b, 64);
  if (s != kOk) return s;
  if (b.size() < 2) return kError;
  n = static_cast<std::int16_t>(b[0] | (b[1] << 8));
  return kOk;
}

DrawingReader::Status DrawingReader::points(std::vector<PointSlot>& out, int n) {
  out.clear();
  std::vector<unsigned char> b;
  Status s = record(b, static_cast<std::size_t>(n > 0 ? n : 0) * 8 + 64);
  if (s != kOk) return kError;
  if (n < 0 || b.size() < static_cast<std::size_t>(n) * 8) return kError;
  out.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const unsigned char* p = b.data() + static_cast<std::size_t>(i) * 8;
    out[static_cast<std::size_t>(i)].xw = p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
    out[static_cast<std::size_t>(i)].yw = p[4] | (p[5] << 8) | (p[6] << 16) | (std::uint32_t(p[7]) << 24);
  }
  return kOk;
}

void DrawingReader::skip_empty() {
  if (!f_) return;
  long at = std::ftell(f_);
  int a = std::fgetc(f_);
  int b = a == 0 ? std::fgetc(f_) : EOF;
  if (a == 0 && b == 0) return;
  std::fseek(f_, at, SEEK_SET);
}

void DrawingReader::close(bool remove) {
  if (f_) std::fclose(f_);
  f_ = nullptr;
  if (remove && !path_.empty()) psys::delete_file(path_);
}

bool read_drawing(const std::string& path, std::vector<std::vector<PointSlot>>& records) {
  records.clear();
  DrawingReader r;
  if (!r.open(path)) return false;
  for (;;) {
    std::int16_t n = 0;
    DrawingReader::Status s = r.count(n);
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
  return w.close();
}

} // namespace corbeth
