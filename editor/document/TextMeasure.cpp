#include "editor/document/TextMeasure.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/document/DrawingWriter.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_object.h"

namespace {

gdi::DeviceContext* g_measureDc = nullptr;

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
    key_.assign(reinterpret_cast<const char*>(&id), sizeof id);
    key_.append(text);
    auto it = widths_.find(key_);
    if (it == widths_.end()) {
      gdi::GdiObject* old = dc_->select_object(f.object);
      gdi::Size extent;
      const bool ok = dc_->text_extent(text, &extent);
      dc_->select_object(old);
      if (!ok) return false;
      // Beyond this many distinct texts the rest are measured every time
      // rather than held.
      if (widths_.size() < kMostTexts) widths_.emplace(key_, extent.cx);
      *width = extent.cx;
      *descent = f.descent;
      return true;
    }
    *width = it->second;
    *descent = f.descent;
    return true;
  }

private:
  struct Font {
    gdi::FontDescription desc;
    gdi::GdiObject* object;
    double descent;
  };
  static constexpr std::size_t kMostFonts = 256, kMostTexts = std::size_t{1} << 18;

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
  std::unordered_map<std::string, double> widths_; // by font place and text
  std::string key_;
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
