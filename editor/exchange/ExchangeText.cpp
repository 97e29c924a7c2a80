/*
 * Turns a stream into characters with CR LF folded to LF, gathers output in a buffer, and converts
 * numbers without regard to the locale. Input comes in blocks of 64 KB through fill(); the inline
 * get() hands over to getSlow() for a pushed-back character, a CR or a used-up block. Output
 * reaches the stream only in flush(), which also records a failed write.
 */
#include "editor/exchange/ExchangeText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace exchange {

// Loads the next block over the old one and returns its first byte as already taken, leaving pos_
// at 1. At the end of input, or on a read error, the buffer is empty and pos_ is 0.
int TextInput::fill() {
  if (!f_) return EOF;
  buf_.resize(1 << 16);
  const std::size_t n = std::fread(buf_.data(), 1, buf_.size(), f_);
  buf_.resize(n);
  pos_ = 0;
  return n ? static_cast<unsigned char>(buf_[pos_++]) : EOF;
}

int TextInput::getSlow() {
  if (pushed_ != EOF) {
    int c = pushed_;
    pushed_ = EOF;
    return c;
  }
  int c = pos_ < buf_.size() ? static_cast<unsigned char>(buf_[pos_++]) : fill();
  if (c == '\r') {
    const int next = pos_ < buf_.size() ? static_cast<unsigned char>(buf_[pos_++]) : fill();
    if (next == '\n') return '\n';
    // The pair may straddle two blocks, and stepping back still works as pos_ is at least 1 after
    // a byte was read. At EOF pos_ may be 0 and must not go below it. CR CR LF thus reads as CR,
    // then LF.
    if (next != EOF) --pos_; // fill leaves the character it returned at pos_ - 1
  }
  return c;
}

bool TextInput::line(std::string& out) {
  out.clear();
  int c = get();
  // Only the end of input before any character gives false: an empty line is true with `out`
  // empty, and so is a last line without a line end.
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    out.push_back(static_cast<char>(c));
    c = get();
  }
  return true;
}

TextOutput& TextOutput::lines(std::string_view s) {
  for (char c : s) {
    if (c == '\n') buf_.push_back('\r');
    buf_.push_back(c);
  }
  if (buf_.size() > 1 << 16) flush();
  return *this;
}

TextOutput& TextOutput::raw(std::string_view s) {
  buf_.append(s);
  if (buf_.size() > 1 << 16) flush();
  return *this;
}

std::string FormatFixed(double v, int decimals, int width) {
  // The largest double has 309 digits before the point; with a sign and the point, 89 decimals
  // still fit, and `decimals` must stay within that.
  char tmp[400];
  std::string s;
  if (std::isnan(v)) {
    s = std::signbit(v) ? "-nan" : "nan";
  } else if (std::isinf(v)) {
    s = v < 0 ? "-inf" : "inf";
  } else {
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::fixed, decimals);
    s.assign(tmp, r.ptr);
  }
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

TextOutput& TextOutput::fixed(double v, int decimals, int width) { return raw(FormatFixed(v, decimals, width)); }

TextOutput& TextOutput::integer(long long v) { return raw(std::to_string(v)); }

bool TextOutput::flush() {
  if (!buf_.empty() && f_) {
    if (std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) ok_ = false;
  }
  // The text is dropped even after a failed write, and ok_ never becomes true again, so a later
  // flush still reports the failure.
  buf_.clear();
  return ok_;
}

namespace {
std::size_t SkipBlanks(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\v' || s[i] == '\f'))
    ++i;
  return i;
}
} // namespace

std::int32_t ParseInt(std::string_view s, std::size_t* used) {
  std::size_t i = SkipBlanks(s);
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  std::size_t start = i;
  std::int64_t v = 0;
  // Digits past 2^40 are taken but no longer added, so v cannot overflow and `used` still covers
  // the whole number. The result then saturates below.
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    if (v < (std::int64_t{1} << 40)) v = v * 10 + (s[i] - '0');
  // Blanks and the sign count too: " -12mm" gives 4, a sign alone 0.
  if (used) *used = i == start ? 0 : i;
  if (neg) v = -v;
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

double ParseReal(std::string_view s, std::size_t* used) {
  std::size_t i = SkipBlanks(s);
  if (i < s.size() && s[i] == '+') {
    // from_chars takes no plus sign; a second sign is no number.
    if (i + 1 < s.size() && (s[i + 1] == '-' || s[i + 1] == '+')) {
      if (used) *used = 0;
      return 0.0;
    }
    ++i;
  }
  double v = 0.0;
  // A minus sign is taken here, and so are the words inf and nan, so the result need not be
  // finite.
  auto r = std::from_chars(s.data() + i, s.data() + s.size(), v, std::chars_format::general);
  if (r.ec == std::errc::invalid_argument) {
    if (used) *used = 0;
    return 0.0;
  }
  if (r.ec == std::errc::result_out_of_range) {
    // The digits were a number, only too large or too small for a double.
    bool neg = i < s.size() && s[i] == '-';
    std::string_view digits = s.substr(i);
    bool tiny = false;
    for (char c : digits) {
      if (c == 'e' || c == 'E') {
        tiny = digits.find("e-") != std::string_view::npos || digits.find("E-") != std::string_view::npos;
        break;
      }
    }
    // from_chars leaves v unset in this case: "1e999" becomes the largest double, "1e-999" becomes
    // 0.
    v = tiny ? 0.0 : std::numeric_limits<double>::max();
    if (neg) v = -v;
  }
  if (used) *used = static_cast<std::size_t>(r.ptr - s.data());
  return v;
}

std::int32_t ClampToInt32(double v) {
  // NaN would pass both comparisons below and reach a cast that is undefined for it.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

float ClampToFloat(double v) {
  const double m = std::numeric_limits<float>::max();
  if (v > m) return static_cast<float>(m);
  if (v < -m) return static_cast<float>(-m);
  return static_cast<float>(v);
}

} // namespace exchange
