// The measures the commit takes of its texts are kept by font and text: each
// must be what measuring that text in that font gives at that moment, for
// texts repeated or not, fonts that differ in one field only, and after the
// window's mapping changed; and the drawing and its companion come out byte
// for byte as when every text is measured anew.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core_plot_fixtures.h"
#include "core_test_support.h"
#include "editor/document/DrawingWriter.h"
#include "editor/document/TextMeasure.h"
#include "platform/gdi/qt_device_context.h"
#include "tests/editor/shell_support.h"

using namespace fx;

namespace {

// y up, `um` micrometres a pixel.
void Map(gdi::DeviceContext& dc, double um) {
  dc.set_map_mode(gdi::MapMode::Anisotropic);
  dc.set_window_ext(static_cast<std::int32_t>(um * 1000), static_cast<std::int32_t>(um * 1000));
  dc.set_viewport_ext(1000, -1000);
}

gdi::FontDescription Font(const char* face, std::int32_t height, std::int32_t width = 0, std::int32_t weight = 400,
                          std::uint8_t italic = 0) {
  gdi::FontDescription f{};
  f.lfHeight = height;
  f.lfWidth = width;
  f.lfWeight = weight;
  f.lfItalic = italic;
  std::strncpy(f.lfFaceName, face, sizeof f.lfFaceName - 1);
  return f;
}

// What the writer measured before measures were kept: the font made,
// selected, the text and the font measured, the font deleted.
void Direct(gdi::DeviceContext& dc, const gdi::FontDescription& desc, std::string_view text, double* width,
            double* descent) {
  gdi::GdiObject* font = gdi::create_font(desc);
  ASSERT_NE(font, nullptr);
  gdi::GdiObject* old = dc.select_object(font);
  gdi::Size extent;
  gdi::TextMetrics metrics;
  ASSERT_TRUE(dc.text_extent(text, &extent));
  ASSERT_TRUE(dc.text_metrics(&metrics));
  dc.select_object(old);
  gdi::delete_object(font);
  *width = extent.cx;
  *descent = metrics.descent;
}

gdi::DeviceContext* g_direct = nullptr;
bool DirectMeasure(const void* desc, std::string_view text, double* width, double* descent) {
  gdi::FontDescription f;
  std::memcpy(&f, desc, sizeof f);
  Direct(*g_direct, f, text, width, descent);
  return true;
}

const std::vector<gdi::FontDescription>& Fonts() {
  static const std::vector<gdi::FontDescription> fonts = {
      Font("Arial Cyr", 2500),         Font("Arial Cyr", 2600),       Font("Arial Cyr", -2500),
      Font("Arial Cyr", 2500, 900),    Font("Arial Cyr", 2500, 0, 700), Font("Arial Cyr", 2500, 0, 400, 1),
      Font("Times New Roman", 2500),   Font("Courier New", 4000),     Font("Redarazi", 2500),
  };
  return fonts;
}
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = {"DD1234", "W", "", "R1", "R12", "1R2", "\xc2\xf5\xee\xe4 1",
                                                 "iiiiiiii", "WWWWWWWW"};
  return texts;
}

class CoreTextMeasure : public CoreTempDir {
protected:
  void SetUp() override {
    CoreTempDir::SetUp();
    ShellApp();
    Map(dc_, 50);
    SetTextMeasureContext(&dc_);
  }
  void TearDown() override {
    SetTextMeasureContext(nullptr);
    CoreTempDir::TearDown();
  }
  // Every font and text, twice over, interleaved: each measure as a direct one gives.
  void ExpectAllDirect(const char* when) {
    TextMeasureFn kept = SetTextMeasure(nullptr);
    SetTextMeasure(kept);
    for (int round = 0; round < 2; ++round)
      for (const std::string& t : Texts())
        for (const gdi::FontDescription& f : Fonts()) {
          double w = -1, d = -1, dw = -2, dd = -2;
          ASSERT_TRUE(kept(&f, t, &w, &d));
          Direct(dc_, f, t, &dw, &dd);
          EXPECT_EQ(w, dw) << when << ": " << f.lfFaceName << " " << f.lfHeight << " \"" << t << "\"";
          EXPECT_EQ(d, dd) << when << ": " << f.lfFaceName << " " << f.lfHeight;
        }
  }

  QImage pixel_{1, 1, QImage::Format_RGB32};
  gdi::QtDeviceContext dc_{&pixel_};
};

TEST_F(CoreTextMeasure, KeptMeasuresAreTheFontsAndTextsOwnAlsoAfterTheMappingChanged) {
  ExpectAllDirect("at 50 um a pixel");
  // The fonts differ enough that a measure kept for the wrong font shows.
  std::set<double> widths;
  double w1 = 0, d = 0;
  for (const gdi::FontDescription& f : Fonts()) {
    Direct(dc_, f, "DD1234", &w1, &d);
    widths.insert(w1);
  }
  EXPECT_GE(widths.size(), 5u);
  Direct(dc_, Fonts()[0], "DD1234", &w1, &d);
  // Zoomed in, without the context being installed again.
  Map(dc_, 20);
  double zoomed;
  Direct(dc_, Fonts()[0], "DD1234", &zoomed, &d);
  EXPECT_NE(zoomed, w1) << "the rounding to pixels differs with the zoom";
  ExpectAllDirect("at 20 um a pixel");
}

// A drawing whose texts all differ: the table of kept measures grows many
// times over, then fills and keeps no more, and every measure, kept or not,
// is still the text's own, in its font.
TEST_F(CoreTextMeasure, ManyDistinctTextsAreKeptUpToTheBoundAndMeasuredRightThroughout) {
  TextMeasureFn kept = SetTextMeasure(nullptr);
  SetTextMeasure(kept);
  const gdi::FontDescription fonts[2] = {Fonts()[0], Fonts()[7]};
  auto text = [](int i) { return std::to_string(std::int64_t{i} * 7919) + (i % 3 ? "W" : "i"); };
  auto check = [&](int i) {
    const gdi::FontDescription& f = fonts[i % 2];
    double w = -1, d = -1, dw = -2, dd = -2;
    ASSERT_TRUE(kept(&f, text(i), &w, &d));
    Direct(dc_, f, text(i), &dw, &dd);
    EXPECT_EQ(w, dw) << i;
    EXPECT_EQ(d, dd) << i;
  };
  for (int i = 0; i < 5000; ++i) check(i);
  EXPECT_EQ(KeptTextMeasures(), 5000u);
  for (int i = 0; i < 5000; i += 7) check(i); // looked up, not measured
  for (int i = 5000; i < 300000; ++i) {
    double w, d;
    ASSERT_TRUE(kept(&fonts[i % 2], text(i), &w, &d));
  }
  EXPECT_EQ(KeptTextMeasures(), std::size_t{1} << 18) << "the table keeps no more than its bound";
  for (int i = 0; i < 300000; i += 997) check(i); // kept ones and ones beyond the bound
  ForgetTextMeasures();
  EXPECT_EQ(KeptTextMeasures(), 0u);
  check(1);
}

TEST_F(CoreTextMeasure, TheDrawingAndItsCompanionAreThoseOfTextsMeasuredAnew) {
  g_doc.DrawingPath = path("Untitl.i");
  list_db* db = vxpl_create_db();
  int number = 0;
  for (int copy = 0; copy < 3; ++copy)
    for (const std::string& t : Texts())
      for (const gdi::FontDescription& f : Fonts()) {
        ++number;
        Buffer b = Text(Header(1, 0, 0.0, number), t, copy * 20000.0, number * 3000.0,
                        f.lfHeight < 0 ? -f.lfHeight : f.lfHeight);
        plot_text* e = b.as<plot_text>();
        std::memcpy(&e->font, &f, sizeof f);
        ASSERT_TRUE(vxpl_add_text(db, e));
      }
  auto files = [&] {
    EXPECT_TRUE(WriteDrawingFile(db, 0));
    return read("Untitl.i") + "|" + read("Untitl.ppb");
  };
  const std::string kept = files();
  g_direct = &dc_;
  TextMeasureFn before = SetTextMeasure(DirectMeasure);
  const std::string anew = files();
  SetTextMeasure(before);
  EXPECT_EQ(kept, anew);
  EXPECT_GT(kept.size(), 10000u);
  vxpl_destroy_db(db);
}

} // namespace
