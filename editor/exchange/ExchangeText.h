// Text streams of the exchange formats: input that reads CR LF and LF alike
// with one character of push-back, output that ends lines in CR LF, and the
// locale-free number conversions every reader and writer shares.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstddef>
#include <string>
#include <string_view>

namespace exchange {

// Characters of a stream opened for reading. A CR directly before an LF is
// dropped (the lines of files from either platform read the same); a lone
// CR stays.
class TextInput {
public:
  explicit TextInput(std::FILE* f) : f_(f) {}
  // The next character, or EOF.
  int get() {
    if (pushed_ == EOF && pos_ < buf_.size()) {
      const int c = static_cast<unsigned char>(buf_[pos_]);
      if (c != '\r') {
        ++pos_;
        return c;
      }
    }
    return getSlow();
  }
  // The next byte as the file holds it (a CR before an LF included), or
  // EOF: for data counted in bytes inside a text file.
  int byte() {
    if (pushed_ != EOF) {
      const int c = pushed_;
      pushed_ = EOF;
      return c;
    }
    return pos_ < buf_.size() ? static_cast<unsigned char>(buf_[pos_++]) : fill();
  }
  // Pushes one character back (EOF is ignored); the next get returns it.
  void unget(int c) {
    if (c != EOF) pushed_ = c;
  }
  // Reads one line without its line end into `out`; false at the end of
  // input when nothing was read.
  bool line(std::string& out);

private:
  int getSlow();
  int fill();
  std::FILE* f_;
  int pushed_ = EOF;
  // Read ahead in blocks: the stream is the reader's alone while it reads.
  std::string buf_;
  std::size_t pos_ = 0;
};

// Text written to a stream: every "\n" of `lines` becomes CR LF; `raw`
// writes bytes as they are. Write errors are remembered, not reported here.
class TextOutput {
public:
  explicit TextOutput(std::FILE* f) : f_(f) {}
  ~TextOutput() { flush(); }
  TextOutput& lines(std::string_view s);
  TextOutput& raw(std::string_view s);
  // printf's "%.<decimals>f" with at least `width` characters, in the C
  // locale whatever the process's locale.
  TextOutput& fixed(double v, int decimals, int width = 0);
  TextOutput& integer(long long v);
  bool flush();
  bool ok() const { return ok_; }

private:
  std::FILE* f_;
  std::string buf_;
  bool ok_ = true;
};

std::string FormatFixed(double v, int decimals, int width = 0);

// The characters of one number, at most N, in a buffer of fixed size: the
// readers collect one for every number of a file.
template <std::size_t N>
class NumberChars {
public:
  void clear() { n_ = 0; }
  void assign(char c) { s_[0] = c, n_ = 1; }
  std::size_t size() const { return n_; }
  void push_back(char c) { s_[n_++] = c; } // the caller keeps size() below N
  char& back() { return s_[n_ - 1]; }
  operator std::string_view() const { return std::string_view(s_, n_); }

private:
  char s_[N];
  std::size_t n_ = 0;
};

// atoi: blanks, an optional sign and the digits that follow; values beyond
// 32 bits saturate. `used` (optional) gets the number of characters taken
// (0 when no digit was found).
std::int32_t ParseInt(std::string_view s, std::size_t* used = nullptr);
// atof without exponents of other bases: blanks, an optional sign, digits
// with one point and an optional exponent; 0 when no number starts here.
double ParseReal(std::string_view s, std::size_t* used = nullptr);

// Truncated toward zero and held to the 32-bit range; NaN gives 0.
std::int32_t ClampToInt32(double v);
// Held to the float range; NaN stays NaN.
float ClampToFloat(double v);

} // namespace exchange
