// File > Add reads a drawing and its texts file through together before it
// changes anything: a texts file cut inside the record of a text, of either
// kind of text the file holds records for, refuses the whole drawing with
// one message, and the model's files keep every byte. The part before the
// cut would otherwise enter the model as if it were the drawing.
#include "core_plot_fixtures.h"
#include "doc_file_support.h"
#include "doc_model_fixtures.h"
#include "doc_reader_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/document/DrawingItems.h"
#include "editor/document/DrawingWriter.h"
#include "editor/shell/Main.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace {

// Where each text's record starts in a texts file.
std::vector<std::size_t> RecordStarts(const std::string& texts) {
  std::vector<std::size_t> out;
  std::size_t at = 0;
  while (at + 4 <= texts.size()) {
    out.push_back(at);
    const auto* b = reinterpret_cast<const unsigned char*>(texts.data() + at);
    const std::uint32_t len = b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    at += 4 + drawitems::TextRecordBytes(len);
  }
  EXPECT_EQ(at, texts.size()) << "the texts file does not end at a record's end";
  return out;
}

class PinAddTexts : public ShownWindowFileTest {
protected:
  // lib/<name>.i and its texts file: a segment and two texts of one kind
  // (a designator's when `designators`), written by the editor's writer.
  void drawing(const std::string& name, bool designators) {
    ASSERT_TRUE(psys::create_dir(p("lib")));
    list_db* db = vxpl_create_db();
    plot_segment s = fx::Segment(fx::Header(), 0, 0, 20000, 10000);
    ASSERT_TRUE(vxpl_add_segment(db, &s));
    for (int i = 0; i < 2; ++i) {
      entity_header h = fx::Header(0, 0, 0.0, i + 2);
      h.owner_index = designators ? 1 : 0;
      fx::Buffer t = fx::Text(h, i == 0 ? "R1" : "a text of some length", 1000.0 + 9000.0 * i, 5000, 2500);
      ASSERT_TRUE(vxpl_add_text(db, t.as<plot_text>()));
    }
    g_doc.DrawingPath = p("lib/" + name + ".i");
    const bool written = WriteDrawingFile(db, 0);
    vxpl_destroy_db(db);
    g_doc.DrawingPath.clear();
    g_doc.DocumentChanged = 0;
    ASSERT_TRUE(written);
    ASSERT_EQ(RecordStarts(get("lib/" + name + ".ppb")).size(), 2u);
  }
  // File > Add of lib/<name>.i with the filter Drawing.
  void add(const std::string& name) { run(&TMainForm::add1Click, "lib/" + name + ".i", 3); }
};

TEST_F(PinAddTexts, ATextsFileCutInsideATextRefusesTheWholeDrawing) {
  struct Kind {
    const char* name;
    bool designators;
  } kinds[] = {{"plain texts", false}, {"designators", true}};
  enum Cut { RecordMissing, InsideItsLength, InsideItsEntity, InsideItsCharacters, OneByteShort };
  struct Place {
    const char* name;
    Cut cut;
  } places[] = {{"the last text's record missing", RecordMissing},
                {"inside the last text's length", InsideItsLength},
                {"inside the last text's entity bytes", InsideItsEntity},
                {"inside the last text's characters", InsideItsCharacters},
                {"one byte short of the end", OneByteShort},
                {"inside the first text's record", InsideItsEntity}};
  for (const Kind& k : kinds) {
    const std::string whole = std::string("whole") + (k.designators ? "D" : "T");
    ASSERT_NO_FATAL_FAILURE(drawing(whole, k.designators));
    const std::string texts = get("lib/" + whole + ".ppb");
    const std::vector<std::size_t> starts = RecordStarts(texts);
    int row = 0;
    for (const Place& place : places) {
      SCOPED_TRACE(std::string(k.name) + ", " + place.name);
      const bool first = row == 5;
      const std::size_t start = starts[first ? 0 : 1];
      std::size_t keep = 0;
      switch (place.cut) {
      case RecordMissing: keep = start; break;
      case InsideItsLength: keep = start + 2; break;
      case InsideItsEntity: keep = start + 4 + 60; break;
      case InsideItsCharacters: keep = texts.size() - 5; break;
      case OneByteShort: keep = texts.size() - 1; break;
      }
      const std::string name = whole + "cut" + std::to_string(row++);
      put("lib/" + name + ".i", get("lib/" + whole + ".i"));
      put("lib/" + name + ".ppb", texts.substr(0, keep));

      openSavedModel(docfx::TwoSegments());
      const auto files = FolderTree(g_doc.ModelFolder, true);
      const int count = g_doc.EntityCount;
      add(name);
      ASSERT_EQ(dialogs_.messages.size(), 1u) << ::testing::PrintToString(dialogs_.messages);
      EXPECT_NE(dialogs_.messages[0].find("\"" + p("lib/" + name + ".i") + "\""), std::string::npos)
          << dialogs_.messages[0];
      EXPECT_EQ(g_doc.EntityCount, count);
      EXPECT_EQ(g_doc.DocumentChanged, 0);
      EXPECT_TRUE(FolderTree(g_doc.ModelFolder, true) == files) << "a model file changed";
      g_doc.DocumentChanged = 0;
      MainForm->FileCloseItem->trigger();
    }

    // The drawing as written is added whole: the segment and both texts.
    SCOPED_TRACE(std::string(k.name) + ", the whole drawing");
    openSavedModel(docfx::TwoSegments());
    const int count = g_doc.EntityCount;
    add(whole);
    EXPECT_TRUE(dialogs_.messages.empty()) << ::testing::PrintToString(dialogs_.messages);
    EXPECT_EQ(g_doc.EntityCount, count + 3);
    g_doc.DocumentChanged = 0;
    MainForm->FileCloseItem->trigger();
  }
}

} // namespace
