// Loading the stroke font: let1.dat is the directory (glyph count, then the
// word count of each glyph as a free list), let2.dat the glyphs' words, one
// integer at the start of each line. Every count is checked before it sizes
// anything, and a glyph outside the limits is refused as a whole.
#include "companions/vantis/vantis.h"
#include "companions/vantis/vantis_glyphs.h"

#include <string>
#include <vector>

#include "companions/common/record_files.h"
#include "platform/sys/sys.h"

namespace vantis {
namespace {

std::string g_report;

// Free-list numbers of let1.dat, read line by line on demand.
class DirectoryReader {
public:
  explicit DirectoryReader(rec::TextFile& f) : f_(f) {}
  // The first line: the glyph count (the number after it is not used).
  bool header(long long& count) {
    std::string line;
    if (f_.read_line(line) != rec::kOk) return false;
    auto words = rec::split_free_list(line);
    return !words.empty() && psys::parse_int(words[0], count);
  }
  bool next(long long& v) {
    while (pos_ >= words_.size()) {
      std::string line;
      if (f_.read_line(line) != rec::kOk) return false;
      words_ = rec::split_free_list(line);
      pos_ = 0;
    }
    return psys::parse_int(words_[pos_++], v);
  }

private:
  rec::TextFile& f_;
  std::vector<std::string> words_;
  size_t pos_ = 0;
};

// One word of let2.dat: the first number of the next line.
bool next_word(rec::TextFile& f, long long& v) {
  std::string line;
  if (f.read_line(line) != rec::kOk) return false;
  auto words = rec::split_free_list(line);
  return !words.empty() && psys::parse_int(words[0], v);
}

} // namespace

const char* load_report() { return g_report.c_str(); }


namespace {

// Reads the directory and the glyphs into the table; stops at the first
// damage that leaves the rest of the files unaligned, keeping what was read.
void load(GlyphTable& table) {
  auto fail = [](std::string why) {
    if (g_report.empty()) g_report = std::move(why);
  };
  rec::TextFile dir;
  if (dir.open("let1.dat", rec::Status::Existing) != rec::kOk)
    return fail("let1.dat: " + std::string(rec::error_text(dir.error())));
  rec::TextFile data;
  if (data.open("let2.dat", rec::Status::Existing) != rec::kOk)
    return fail("let2.dat: " + std::string(rec::error_text(data.error())));

  DirectoryReader reader(dir);
  long long count = 0;
  if (!reader.header(count) || count < 0 || count > kMaxGlyphs)
    return fail("let1.dat: the first line does not give a usable glyph count");

  std::vector<std::int16_t> words;
  for (long long g = 0; g < count; ++g) {
    const std::string which = "glyph " + std::to_string(g + 1);
    long long n = 0;
    if (!reader.next(n)) return fail("let1.dat: the directory ends before " + which);
    // A count that cannot even be skipped leaves let2.dat unaligned.
    if (n < 1 || n > 0x7FFF) return fail("let1.dat: " + which + " has an impossible word count");
    words.clear();
    bool fits = n <= kMaxGlyphWords;
    for (long long k = 0; k < n; ++k) {
      long long v = 0;
      if (!next_word(data, v)) return fail("let2.dat: ends inside " + which);
      if (v < -0x8000 || v > 0x7FFF) fits = false;
      if (fits) words.push_back(static_cast<std::int16_t>(v));
    }
    if (!fits || !table.add(words)) fail(which + " is outside the font's limits and was refused");
  }
}

} // namespace
} // namespace vantis

using namespace vantis;

extern "C" std::int32_t vantis_alf() {
  vantis_font.x = 10.0f;
  vantis_font.y = 30.0f;
  g_report.clear();
  GlyphTable& table = glyph_table();
  table.clear();
  try {
    load(table);
  } catch (...) { // nothing is thrown across the library boundary
    table.clear();
    g_report = "the font could not be loaded (out of memory)";
  }
  table.publish();
  return g_report.empty() ? 1 : 0;
}
