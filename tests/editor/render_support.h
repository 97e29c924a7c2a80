// Shared pieces of the renderer and engine tests: a plot database that is
// destroyed at the end, entities added from the fixtures, the stroke font
// bound from the small test font, and a fixture whose tests start and end
// with the editor and document state at their load-time values.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "editor/document/CompanionBinding.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "tests/editor/core_plot_fixtures.h"
#include "tests/support/test_folder.h"

class FreshStateTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetEditorState();
    ResetDocumentState();
  }
  void TearDown() override {
    ResetEditorState();
    ResetDocumentState();
  }
};

struct ScopedDb {
  list_db* db = vxpl_create_db();
  ~ScopedDb() {
    if (db) vxpl_destroy_db(db);
  }
  ScopedDb() = default;
  ScopedDb(const ScopedDb&) = delete;
  ScopedDb& operator=(const ScopedDb&) = delete;
  void add(const plot_segment& e) { ASSERT_EQ(vxpl_add_segment(db, &e), 1); }
  void add(const plot_circle& e) { ASSERT_EQ(vxpl_add_circle(db, &e), 1); }
  void add(const plot_arc& e) { ASSERT_EQ(vxpl_add_arc(db, &e), 1); }
  void add(const plot_ellip& e) { ASSERT_EQ(vxpl_add_ellip(db, &e), 1); }
  void add(const plot_trellip& e) { ASSERT_EQ(vxpl_add_trellip(db, &e), 1); }
  void addPolyline(fx::Buffer b) { ASSERT_EQ(vxpl_add_polyline(db, b.as<plot_polyline>()), 1); }
  void addText(fx::Buffer b) { ASSERT_EQ(vxpl_add_text(db, b.as<plot_text>()), 1); }
};

// A text entity with the given face name.
inline fx::Buffer FaceText(entity_header h, std::string_view s, const char* face, double x = 0, double y = 0,
                           int fontHeight = 1000) {
  fx::Buffer b = fx::Text(h, s, x, y, 100.0, fontHeight);
  plot_text* e = b.as<plot_text>();
  std::memset(e->font.lfFaceName, 0, sizeof e->font.lfFaceName);
  std::strncpy(e->font.lfFaceName, face, sizeof e->font.lfFaceName - 1);
  return b;
}

// The companion libraries bound and the test stroke font loaded, in a
// temporary folder that is current for the test.
struct StrokeFontScope {
  TestFolder folder{"render"};
  StrokeFontScope() {
    std::string message;
    EXPECT_TRUE(BindCompanionLibraries(message)) << message;
    folder.copy_in(ORV_FIXTURE_DIR "/fonts", "let1.dat");
    folder.copy_in(ORV_FIXTURE_DIR "/fonts", "let2.dat");
    EXPECT_EQ(g_companions.alf(), 1);
  }
};

// A 24-bit .bmp file, stored bottom-up; `pixels` are 0xRRGGBB values, rows
// from the top.
inline std::string Bmp24(int w, int h, const std::vector<std::uint32_t>& pixels) {
  const int rowBytes = (w * 3 + 3) / 4 * 4;
  std::string rows;
  for (int y = h - 1; y >= 0; --y) {
    std::string row(rowBytes, '\0');
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = pixels[std::size_t(y) * w + x];
      row[3 * x] = char(c & 0xFF);
      row[3 * x + 1] = char((c >> 8) & 0xFF);
      row[3 * x + 2] = char((c >> 16) & 0xFF);
    }
    rows += row;
  }
  auto le32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  std::string info = le32(40) + le32(std::uint32_t(w)) + le32(std::uint32_t(h)) + std::string{1, 0, 24, 0} +
                     std::string(24, '\0');
  return "BM" + le32(std::uint32_t(14 + 40 + rows.size())) + le32(0) + le32(54) + info + rows;
}

