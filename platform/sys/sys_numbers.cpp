/*
 * Turns numbers into text and back through std::to_chars and std::from_chars, so the decimal sign
 * is a point whatever the locale. The writers build the bare digits first and then pad on the
 * left; the Fortran ones put asterisks in place of a result wider than its field, while the
 * printf-like ones let it run over. The readers drop blanks and accept a text only if the whole of
 * it is a number, except leading_number, which cuts out the numeric prefix before converting.
 */
#include "platform/sys/sys.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace psys {

namespace {

std::string pad_left(std::string s, int width) {
  if (width > 0 && static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
  return s;
}

std::string fixed(double v, int decimals) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  // The largest double has 309 digits before the point, so this leaves room for about 200
  // decimals; a request that does not fit comes back as "*".
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
  if (r.ec != std::errc()) return "*";
  return std::string(buf, r.ptr);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool to_double(std::string_view s, double& out) {
  // std::from_chars accepts a minus sign but no plus.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // Text left over after the number, as in "12x", or a value out of range is a failure, and out
  // keeps its old value.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  out = v;
  return true;
}

} // namespace

std::string format_int(long long v, int width) { return pad_left(std::to_string(v), width); }

std::string format_fixed(double v, int width, int decimals) { return pad_left(fixed(v, decimals), width); }

std::string format_exp(double v, int width, int decimals) {
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, decimals < 0 ? 0 : decimals);
  std::string s = r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("*");
  for (char& c : s)
    if (c == 'e') c = 'E';
  return pad_left(s, width);
}

std::string format_text(std::string_view s, int width) {
  // A negative width means no cutting; a width of 0 gives an empty text.
  std::string out(s.substr(0, width < 0 ? s.size() : static_cast<size_t>(width)));
  if (width > 0 && static_cast<int>(out.size()) < width) out.append(static_cast<size_t>(width) - out.size(), ' ');
  return out;
}

std::string record80(std::string_view content) { return format_text(content, 80) + "\r\n"; }

std::string fortran_i(long long v, int w, int m) {
  // Negated as unsigned, because the smallest long long has no positive counterpart.
  std::string digits = std::to_string(v < 0 ? -static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v));
  // m is the least number of digits: 7 with w = 5 and m = 3 gives "  007".
  if (m > 0 && static_cast<int>(digits.size()) < m) digits.insert(0, static_cast<size_t>(m) - digits.size(), '0');
  if (m == 0 && v == 0 && w > 0) digits = "0";
  std::string s = (v < 0 ? "-" : "") + digits;
  // The sign takes a column too: -123 in width 3 becomes "***".
  if (static_cast<int>(s.size()) > w) return std::string(static_cast<size_t>(w), '*');
  return pad_left(s, w);
}

std::string fortran_f(double v, int w, int d) {
  if (!std::isfinite(v)) return std::string(static_cast<size_t>(w), '*');
  std::string s = fixed(v, d);
  if (static_cast<int>(s.size()) > w) {
    // The optional leading zero goes first when the field is too narrow.
    if (s.rfind("0.", 0) == 0) s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  }
  // With d = 2 and w = 3, 0.25 has shrunk to ".25" and fits, while 12.25 has no zero to give up
  // and becomes "***".
  if (static_cast<int>(s.size()) > w) return std::string(static_cast<size_t>(w), '*');
  return pad_left(s, w);
}

bool read_fortran_f(std::string_view field, int d, double& out) {
  std::string s;
  // Blanks inside the field go too, so "1 2" reads as 12.
  for (char c : field)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') s += c;
  if (s.empty()) {
    out = 0.0;
    return true;
  }
  // Fortran writes double precision exponents with D, which std::from_chars does not know.
  for (char& c : s)
    if (c == 'd' || c == 'D') c = 'E';
  // A written point overrides d.
  if (s.find('.') != std::string::npos) return to_double(s, out);
  // No decimal point: the last d digits of the mantissa are decimals.
  size_t epos = s.find_first_of("eE");
  std::string mant = s.substr(0, epos);
  long long exp = 0;
  if (epos != std::string::npos) {
    std::string e = s.substr(epos + 1);
    if (!e.empty() && e[0] == '+') e.erase(0, 1);
    auto r = std::from_chars(e.data(), e.data() + e.size(), exp);
    if (r.ec != std::errc() || r.ptr != e.data() + e.size()) return false;
  }
  double m = 0;
  if (!to_double(mant, m)) return false;
  // With d = 2, "1234" gives 12.34 and "5E3" gives 5 * 10^(3-2) = 50.
  out = m * std::pow(10.0, static_cast<double>(exp - d));
  return true;
}

bool read_fortran_i(std::string_view field, long long& out) {
  std::string s;
  for (char c : field)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') s += c;
  if (s.empty()) {
    out = 0;
    return true;
  }
  return parse_int(s, out);
}

bool parse_int(std::string_view text, long long& out) {
  std::string_view s = trim(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  long long v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  out = v;
  return true;
}

bool parse_double(std::string_view text, double& out) { return to_double(trim(text), out); }

double leading_number(std::string_view text) {
  std::string_view s = text;
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // Counts digits on both sides of the point, so ".5" and "5." are numbers but "." is not.
  size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return 0.0;
  // The exponent joins the number only if a digit follows it: "2em" reads as 2, "2e3m" as 2000.
  size_t mant_end = i;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      mant_end = j;
    }
  }
  double v = 0;
  std::string num(s.substr(0, mant_end));
  if (num == "-." || num == "+." || num == ".") return 0.0;
  // A prefix out of double's range, such as "1e999", also reads as 0.
  if (!to_double(num, v)) return 0.0;
  return v;
}

} // namespace psys
