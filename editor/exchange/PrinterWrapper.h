// The printer's own commands that drivers put around a plot: the printer
// language's reset (ESC E), the job language's exit (ESC %-12345X) and its
// "@PJL" lines, the switches into and out of HP-GL/2 (ESC %-1B, ESC %0A)
// and PCL's other escape sequences. None of them draws anything; the plot
// lies between them. Both the HPGL tokenizer (on a stream) and the content
// check of a file's first bytes (on a string) step over them.
#pragma once

#include <cstddef>
#include <string_view>

namespace exchange {

inline constexpr int kEscape = 0x1B;

// After an ESC: the rest of one escape sequence. A two-character sequence
// ends with its second character; a parameterised one (a character from '!'
// to '/', an optional group character, then values each followed by a
// parameter character, lower case continuing and upper case ending it)
// runs to its last parameter, and a W parameter's value counts data bytes
// that follow it. `Source` has get() (EOF at the end), unget(c) and byte()
// (the next byte as the file holds it, with no line ends read as one: data
// is counted in bytes). False when the file ends inside the data a W
// parameter announced: what the file held after the command went as data.
template <class Source>
bool SkipPrinterEscape(Source& in) {
  int c = in.get();
  if (c < 0x21 || c > 0x2F) return true; // ESC E, ESC 9 and the like, or a lone ESC
  int d = in.get();
  if (d >= 0x60 && d <= 0x7E) d = in.get(); // the group character
  for (int parameters = 0; d != -1 && parameters < 64; ++parameters) {
    long long value = 0;
    while (d == '+' || d == '-' || d == '.' || (d >= '0' && d <= '9')) {
      if (d >= '0' && d <= '9' && value < 100000000) value = value * 10 + (d - '0');
      d = in.get();
    }
    const bool last = d >= 0x40 && d <= 0x5E, more = d >= 0x60 && d <= 0x7E;
    if (!last && !more) {
      in.unget(d);
      return true;
    }
    // Raster rows, fonts and transparent data: bytes, not commands.
    if (d == 'W' || d == 'w')
      for (long long k = 0; k < value; ++k)
        if (in.byte() == -1) return false;
    if (last) return true;
    d = in.get();
  }
  return true;
}

// The message of a file that ends inside a printer command's data.
inline constexpr const char* kPrinterDataCut =
    "The file ends inside the data of a printer command (the command announced more bytes than the file holds): "
    "what follows that command was taken as its data and not read as a plot.";

// After an '@': a job-language line ("@PJL ...") is skipped to its end and
// true returned. Otherwise false, with the character that showed it pushed
// back.
template <class Source>
bool SkipJobLanguageLine(Source& in) {
  for (const char want : {'P', 'J', 'L'}) {
    const int c = in.get();
    if (c != want) {
      in.unget(c);
      return false;
    }
  }
  for (int c = in.get(); c != -1 && c != '\n'; c = in.get()) {
  }
  return true;
}

// The bytes of a string read as a stream, for the checks of a file's head.
struct StringSource {
  std::string_view s;
  std::size_t at = 0;
  int get() { return at < s.size() ? static_cast<unsigned char>(s[at++]) : -1; }
  int byte() { return get(); }
  void unget(int c) {
    if (c != -1 && at > 0) --at;
  }
};

// Steps over the printer commands that stand before the plot (and blanks
// and line ends between them); the next get() gives the plot's first
// character (or EOF). True when a printer command was stepped over.
template <class Source>
bool SkipPrinterWrapper(Source& in) {
  bool wrapped = false;
  for (;;) {
    const int c = in.get();
    if (c == kEscape) {
      SkipPrinterEscape(in);
      wrapped = true;
    } else if (c == '@' && SkipJobLanguageLine(in)) {
      wrapped = true;
    } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      in.unget(c);
      return wrapped;
    }
  }
}

// The head of a file without the printer commands that stand before the
// plot.
inline std::string_view AfterPrinterWrapper(std::string_view head) {
  StringSource in{head};
  SkipPrinterWrapper(in);
  return head.substr(in.at);
}

} // namespace exchange
