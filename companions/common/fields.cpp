/*
 * Builds and takes apart fixed-column text lines, leaving the number formats to psys. The writer
 * appends each field to one string, so call order is column order. On the reading side each getter
 * first cuts its columns with take(), which moves the position, and then converts them. The first
 * bad number clears ok_; from then on the targets keep their values while the position still
 * advances.
 */
#include "companions/common/record_files.h"

#include "platform/sys/sys.h"

#include <limits>

namespace rec {

FieldWriter& FieldWriter::i(long long v, int w, int m) {
  s_ += psys::fortran_i(v, w, m);
  return *this;
}

FieldWriter& FieldWriter::f(double v, int w, int d) {
  s_ += psys::fortran_f(v, w, d);
  return *this;
}

FieldWriter& FieldWriter::a(std::string_view s, int w) {
  s_ += psys::format_text(s, w);
  return *this;
}

FieldWriter& FieldWriter::lit(std::string_view s) {
  s_ += s;
  return *this;
}

FieldWriter& FieldWriter::x(int n) {
  if (n > 0) s_.append(static_cast<std::size_t>(n), ' ');
  return *this;
}

// Past the line's end the view is empty but the position still moves: on a 10-character line,
// take(8) called twice yields 8 and then 2 characters and leaves pos_ at 16.
std::string_view FieldReader::take(int w) {
  if (w <= 0 || pos_ >= line_.size()) {
    if (w > 0) pos_ += static_cast<std::size_t>(w);
    return {};
  }
  std::string_view field = std::string_view(line_).substr(pos_, static_cast<std::size_t>(w));
  pos_ += static_cast<std::size_t>(w);
  return field;
}

FieldReader& FieldReader::i(int w, long long& out) {
  std::string_view field = take(w);
  if (!ok_) return *this;
  long long v = 0;
  if (psys::read_fortran_i(field, v)) out = v;
  else ok_ = false;
  return *this;
}

FieldReader& FieldReader::i(int w, std::int32_t& out) {
  long long v = out;
  i(w, v);
  if (ok_ && (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())) ok_ = false;
  if (ok_) out = static_cast<std::int32_t>(v);
  return *this;
}

FieldReader& FieldReader::i(int w, std::int16_t& out) {
  long long v = out;
  i(w, v);
  // 40000 is a valid long long but stops here: ok_ turns false and out keeps its old value.
  if (ok_ && (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())) ok_ = false;
  if (ok_) out = static_cast<std::int16_t>(v);
  return *this;
}

FieldReader& FieldReader::f(int w, int d, double& out) {
  std::string_view field = take(w);
  if (!ok_) return *this;
  double v = 0;
  if (psys::read_fortran_f(field, d, v)) out = v;
  else ok_ = false;
  return *this;
}

FieldReader& FieldReader::f(int w, int d, float& out) {
  double v = out;
  f(w, d, v);
  if (ok_) out = static_cast<float>(v);
  return *this;
}

FieldReader& FieldReader::a(int w, std::string& out) {
  std::string_view field = take(w);
  // Formatting to w rather than to the field's size puts back the blanks that a short line lacks.
  if (ok_) out = psys::format_text(field, w);
  return *this;
}

FieldReader& FieldReader::x(int n) {
  take(n);
  return *this;
}

} // namespace rec
