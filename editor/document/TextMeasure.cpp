#include "editor/document/TextMeasure.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/document/DrawingWriter.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_object.h"

namespace {

gdi::DeviceContext* g_measureDc = nullptr;

// The kept widths by font place and text. A drawing may hold a million
// texts all different, and a commit looks every one up: open addressing
// over one flat array, the texts in one arena, so that a look-up costs a
// probe or two and a compare, and keeping a text costs no allocation of its
// own. Bounded in slots and in bytes: once full, further texts are not kept.
class WidthTable {
public:
  static constexpr std::size_t kMostTexts = std::size_t{1} << 18;
  static constexpr std::size_t kMostBytes = std::size_t{32} << 20;

  void clear() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    arena_.clear();
    used_ = 0;
  }
  std::size_t size() const { return used_; }

  static std::uint32_t hash(int font, std::string_view text) {
    std::uint64_t h = std::hash<std::string_view>{}(text) ^ (static_cast<std::uint64_t>(font) + 1) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    const auto top = static_cast<std::uint32_t>(h >> 32);
    return top ? top : 1; // never 0: that is an empty slot
  }

  const std::int32_t* find(int font, std::string_view text, std::uint32_t h) const {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.hash == 0) return nullptr;
      if (s.hash == h && s.fontAndLength == pack(font, text.size()) &&
          std::memcmp(arena_.data() + s.at, text.data(), text.size()) == 0)
        return &s.width;
    }
  }

  // Keeps the width unless the table is full (or the text too long to keep).
  void insert(int font, std::string_view text, std::uint32_t h, std::int32_t width) {
    if (used_ >= kMostTexts || text.size() >= kLongest || arena_.size() + text.size() > kMostBytes) return;
    if (4 * (used_ + 1) > 3 * slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = h & mask;
    while (slots_[i].hash != 0) i = (i + 1) & mask;
    slots_[i] = Slot{h, static_cast<std::uint32_t>(arena_.size()), pack(font, text.size()), width};
    arena_.append(text);
    ++used_;
  }

private:
  static constexpr std::size_t kLongest = std::size_t{1} << 24;
  // Sixteen bytes, four to a cache line: a look-up mostly reads one line of
  // the table and the text's bytes in the arena.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t at = 0;            // the text's place in the arena
    std::uint32_t fontAndLength = 0; // the font's place above the text's length
    std::int32_t width = 0;          // as the context measured it, in whole units
  };
  static std::uint32_t pack(int font, std::size_t length) {
    return static_cast<std::uint32_t>(font) << 24 | static_cast<std::uint32_t>(length);
  }

  void grow() {
    std::vector<Slot> old(std::max<std::size_t>(1024, 2 * slots_.size()));
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.hash == 0) continue;
      std::size_t i = s.hash & mask;
      while (slots_[i].hash != 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_; // a power of two of them, at most three quarters used
  std::string arena_;
  std::size_t used_ = 0;
};

// A commit measures every text of the drawing, and drawings repeat their
// texts (designators, labels, a font or two), while each measure shapes the
// string anew. So the measures are kept, by font and text, for as long as
// nothing they depend on changes: the context, its mapping (the device size
// of a font) and the fonts the system has.
class MeasureMemo {
public:
  void clear() {
    for (Font& f : fonts_) gdi::delete_object(f.object);
    fonts_.clear();
    widths_.clear();
    last_ = 0;
  }

  // Forgets everything when the context or its mapping is not the one the
  // measures were taken in.
  void check(gdi::DeviceContext* dc) {
    double m[4] = {};
    if (dc) {
      double x0, y0, x1, y1, x2, y2;
      dc->logical_to_device(0.0, 0.0, &x0, &y0);
      dc->logical_to_device(1e6, 0.0, &x1, &y1);
      dc->logical_to_device(0.0, 1e6, &x2, &y2);
      m[0] = x1 - x0, m[1] = y1 - y0, m[2] = x2 - x0, m[3] = y2 - y0;
    }
    if (dc != dc_ || std::memcmp(m, mapping_, sizeof m) != 0) {
      clear();
      dc_ = dc;
      std::memcpy(mapping_, m, sizeof m);
    }
  }

  bool measure(const gdi::FontDescription& desc, std::string_view text, double* width, double* descent) {
    const int id = font(desc);
    if (id < 0) return false;
    Font& f = fonts_[static_cast<std::size_t>(id)];
    const std::uint32_t h = WidthTable::hash(id, text);
    const std::int32_t* kept = widths_.find(id, text, h);
    if (!kept) {
      gdi::GdiObject* old = dc_->select_object(f.object);
      gdi::Size extent;
      const bool ok = dc_->text_extent(text, &extent);
      dc_->select_object(old);
      if (!ok) return false;
      widths_.insert(id, text, h, extent.cx);
      *width = extent.cx;
      *descent = f.descent;
      return true;
    }
    *width = *kept;
    *descent = f.descent;
    return true;
  }

  std::size_t kept() const { return widths_.size(); }

private:
  struct Font {
    gdi::FontDescription desc;
    gdi::GdiObject* object;
    double descent;
  };
  static constexpr std::size_t kMostFonts = 256; // font places fit a byte

  // The font's place in the table, made and measured once; -1 when the
  // context cannot measure it.
  int font(const gdi::FontDescription& desc) {
    if (last_ < fonts_.size() && std::memcmp(&fonts_[last_].desc, &desc, sizeof desc) == 0)
      return static_cast<int>(last_);
    for (std::size_t i = 0; i < fonts_.size(); ++i)
      if (std::memcmp(&fonts_[i].desc, &desc, sizeof desc) == 0) return static_cast<int>(last_ = i);
    if (fonts_.size() >= kMostFonts) clear();
    gdi::GdiObject* object = gdi::create_font(desc);
    if (!object) return -1;
    gdi::GdiObject* old = dc_->select_object(object);
    gdi::TextMetrics metrics;
    const bool ok = dc_->text_metrics(&metrics);
    dc_->select_object(old);
    if (!ok) {
      gdi::delete_object(object);
      return -1;
    }
    fonts_.push_back({desc, object, static_cast<double>(metrics.descent)});
    return static_cast<int>(last_ = fonts_.size() - 1);
  }

  gdi::DeviceContext* dc_ = nullptr;
  double mapping_[4] = {};
  std::vector<Font> fonts_;
  std::size_t last_ = 0;
  WidthTable widths_; // by font place and text
};

// Never destroyed: its fonts may outlive the objects' own bookkeeping at exit.
MeasureMemo& memo() {
  static MeasureMemo* m = new MeasureMemo;
  return *m;
}

bool measure_in_context(const void* fontDesc, std::string_view text, double* width, double* descent) {
  if (!g_measureDc) return false;
  gdi::FontDescription desc;
  std::memcpy(&desc, fontDesc, sizeof desc);
  desc.lfFaceName[sizeof desc.lfFaceName - 1] = '\0';
  memo().check(g_measureDc);
  return memo().measure(desc, text, width, descent);
}

} // namespace

void SetTextMeasureContext(gdi::DeviceContext* dc) {
  g_measureDc = dc;
  memo().clear();
  SetTextMeasure(dc ? measure_in_context : nullptr);
}

void ForgetTextMeasures() { memo().clear(); }

std::size_t KeptTextMeasures() { return memo().kept(); }
