// HPGL token classifier, character tests, builders and the plot writer.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "objects/quorn/quorn.h"
#include "objects/tessary/tessary_debug.h"

namespace {

// The comma expression calls vx_debug_set_poison(1) while the program's globals are initialised,
// before a test body runs, and leaves 0 in the constant. SetUp names the constant only to count as
// a use of it.
const int kPoisonOn = (vx_debug_set_poison(1), 0);
constexpr double kPi = 3.14159265358979323846;

struct DbDeleter {
  void operator()(list_db* db) const { vxpl_destroy_db(db); }
};
using Db = std::unique_ptr<list_db, DbDeleter>;

// The cursor starts at the list head and each call moves it on until a null handle ends the walk.
// The handles come out newest first, which the arc test depends on; an empty database gives an
// empty vector.
std::vector<obj_handle> items(const list_db* db) {
  std::vector<obj_handle> out;
  obj_handle cursor = db->head;
  for (obj_handle it = vxpl_next_entity(db, &cursor, 0x1FF); !vx_is_null(it);
       it = vxpl_next_entity(db, &cursor, 0x1FF))
    out.push_back(it);
  return out;
}

// A polyline entity grows with its point count, so it is read into a buffer of its boxed size.
// Using uint64_t words, rounded up, keeps the doubles aligned: 3 points take 112 bytes, or 14
// words. The points are copied out because the buffer dies on return.
std::vector<cpoint> polyline_points(obj_handle item) {
  std::vector<uint64_t> buf((vx_get_boxed_obj_size(item) + 7) / 8);
  vxpl_read_entity(item, buf.data(), vx_get_boxed_obj_size(item));
  const auto* e = reinterpret_cast<const plot_polyline*>(buf.data());
  return std::vector<cpoint>(e->pl.p, e->pl.p + e->pl.n);
}

// The result lies between -pi and pi, so a caller that wants an angle past 180 degrees has to add
// a full turn.
double angle_of(const cpoint& p, const cpoint& c) { return std::atan2(p.y - c.y, p.x - c.x); }

hpgl_token mnemonic(const char* two) {
  hpgl_token t{};
  t.kind = HPGL_MNEMONIC;
  t.value.letters[0] = static_cast<uint8_t>(two[0]);
  t.value.letters[1] = static_cast<uint8_t>(two[1]);
  return t;
}

class QuornHpgl : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)kPoisonOn;
    db_.reset(vxpl_create_db());
  }
  Db db_;
};

} // namespace

// The codes 15 to 25 belong to exact upper-case pairs. Lower case, mixed case, an unlisted pair
// such as IN and the swapped letters UP all fall to 14.
TEST(QuornHpglTokens, CommandCodesAndCharacterClasses) {
  struct Case {
    const char* letters;
    int32_t code;
  } cases[] = {
      {"PU", 15}, {"PD", 16}, {"PA", 17}, {"AA", 18}, {"CI", 19}, {"SP", 20}, {"LT", 21},
      {"LO", 22}, {"LB", 23}, {"DI", 24}, {"SI", 25}, {"pu", 14}, {"Pu", 14}, {"IN", 14},
      {"UP", 14},
  };
  for (const Case& c : cases) EXPECT_EQ(hp_com_sort(mnemonic(c.letters)), c.code) << c.letters;
  hpgl_token other = mnemonic("PU");
  other.kind = HPGL_INTEGER; // the kind is not looked at
  EXPECT_EQ(hp_com_sort(other), 15);

  // Every byte value is tried, so a character wrongly added to a class fails as well as one left
  // out. Digits are in class 0 of isch, along with letters and delimiters.
  for (int ch = 0; ch < 256; ++ch) {
    const bool delim = ch == '\n' || ch == ' ' || ch == ',' || ch == ';';
    EXPECT_EQ(pl_is_delimiter(ch), delim ? 1 : 0) << ch;
    const int cls = ch == '+' || ch == '-' ? 1 : ch == '.' ? 2 : 0;
    EXPECT_EQ(isch(ch), cls) << ch;
  }
}

TEST_F(QuornHpgl, PointBufferAndOpenPath) {
  std::vector<cpoint> room(4);
  cpoint* buf = room.data();
  int32_t index = 0;
  for (cpoint p : {cpoint{1, 2}, cpoint{3, 4}, cpoint{5, 6}}) vxpl_add_point(&buf, &p, &index);
  EXPECT_EQ(index, 3);
  vxpl_add_hpgl_poly(db_.get(), &buf, 3, 0, 2, 4);
  obj_handle item = vx_get_first_obj(db_->head);
  EXPECT_EQ(vxpl_entity_kind(item), VXPL_POLYLINE);
  // A cpoint is two doubles, 16 bytes, on top of 64 fixed bytes: 112 for three points.
  EXPECT_EQ(vx_get_boxed_obj_size(item), 16u * 3 + 64);
  auto e = vxpl_get<plot_polyline>(item);
  EXPECT_EQ(e.h.pen, 2);
  EXPECT_EQ(e.h.line_type, 4);
  // The call above passes neither a width nor a mark; these are the values the builder fills in
  // itself.
  EXPECT_EQ(e.h.width, 1.0);
  EXPECT_EQ(e.h.mark, 1);
  EXPECT_EQ(e.h.number, 0);
  EXPECT_EQ(e.pl.closed, 0u);
  std::vector<cpoint> pts = polyline_points(item);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[2].x, 5.0);

  cpoint seg[2] = {{0, 0}, {10, 0}};
  EXPECT_EQ(vxpl_add_hpgl_seg(db_.get(), seg, 0, 1, 0), 1);
  // The segment is now the first object although the polyline went in before it: new entities go
  // to the front of the list.
  EXPECT_EQ(vxpl_entity_kind(vx_get_first_obj(db_->head)), VXPL_SEGMENT);
}

// Below 10 degrees, 0 included, a true circle is stored; from 10 to 180 a ring of chords; at 200
// nothing. The ring sizes agree with 360 / chord + 1 chords and a step cut to whole degrees: for
// 10 that is 37 chords, 38 points, and 360 / 37 = 9.7 cut to 9.
TEST_F(QuornHpgl, CircleBuilderByChordAngle) {
  struct Case {
    double chord;
    int kind;        // -1: nothing added
    size_t points;   // of the ring
    double step_deg; // whole degrees per chord
  } cases[] = {
      {9.99, VXPL_CIRCLE, 0, 0}, {0, VXPL_CIRCLE, 0, 0},       {10, VXPL_POLYLINE, 38, 9},
      {15, VXPL_POLYLINE, 26, 14}, {180, VXPL_POLYLINE, 4, 120}, {200, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chord);
    Db db(vxpl_create_db());
    hpgl_circ_params p{1000, 2000, 500, c.chord};
    vxpl_add_hpgl_circ(db.get(), &p, 3, 1);
    std::vector<obj_handle> all = items(db.get());
    if (c.kind < 0) {
      EXPECT_TRUE(all.empty());
      continue;
    }
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(vxpl_entity_kind(all[0]), c.kind);
    if (c.kind == VXPL_CIRCLE) {
      auto e = vxpl_get<plot_circle>(all[0]);
      // The stored chord angle is 1 whatever small angle was asked for, here 9.99 or 0.
      EXPECT_EQ(e.chord_angle, 1.0);
      EXPECT_EQ(e.c.centre.x, 1000.0);
      EXPECT_EQ(e.c.r, 500.0);
      EXPECT_EQ(e.h.pen, 3);
      continue;
    }
    // The ring is closed by repeating its first point, not by the flag, so the last point is
    // compared for exact equality below.
    EXPECT_EQ(vxpl_get<plot_polyline>(all[0]).pl.closed, 0u);
    std::vector<cpoint> pts = polyline_points(all[0]);
    ASSERT_EQ(pts.size(), c.points);
    const cpoint centre{1000, 2000};
    EXPECT_EQ(pts.front().x, 1500.0);
    EXPECT_EQ(pts.front().y, 2000.0);
    EXPECT_EQ(pts.back().x, pts.front().x);
    EXPECT_EQ(pts.back().y, pts.front().y);
    EXPECT_NEAR(angle_of(pts[1], centre), c.step_deg * kPi / 180, 1e-6);
    // The last chord takes up what the whole-degree steps leave.
    double last = 360 - c.step_deg * (c.points - 2);
    // atan2 gives a negative angle in the lower half, so a turn is added and fmod brings the sum
    // into one turn. For chord 10 the point before the last is at 36 * 9 = 324 degrees, read as
    // -36, which leaves 36 for the last chord.
    double before_last = std::fmod(angle_of(pts[c.points - 2], centre) + 2 * kPi, 2 * kPi);
    EXPECT_NEAR(2 * kPi - before_last, last * kPi / 180, 1e-5);
  }
}

TEST_F(QuornHpgl, ArcBuilderByChordAngle) {
  // Pen at the centre: nothing, pen stays.
  hpgl_arc_params same{100, 100, 100, 100, 90, 5};
  cpoint pen{};
  EXPECT_EQ(vxpl_add_hpgl_arc(&pen, db_.get(), &same, 0, 0), &pen);
  EXPECT_TRUE(items(db_.get()).empty());
  // The pen began at 0, so 100 shows that the builder stores the arc's start position in it even
  // when the radius is zero and nothing is drawn.
  EXPECT_EQ(pen.x, 100.0);

  // Quarter arc counter-clockwise from angle 0.
  hpgl_arc_params ccw{2500, 0, 0, 0, 90, 0};
  vxpl_add_hpgl_arc(&pen, db_.get(), &ccw, 1, 2);
  auto arc = vxpl_get<plot_arc>(vx_get_first_obj(db_->head));
  EXPECT_EQ(vxpl_entity_kind(vx_get_first_obj(db_->head)), VXPL_ARC);
  EXPECT_EQ(arc.chord_angle, 1.0);
  EXPECT_EQ(arc.h.width, 1.0);
  EXPECT_NEAR(arc.arc.r, 2500, 1e-9);
  EXPECT_NEAR(arc.arc.start, 0, 1e-9);
  EXPECT_NEAR(arc.arc.end, kPi / 2, 1e-9);
  EXPECT_NEAR(pen.x, 0, 1e-6);
  EXPECT_NEAR(pen.y, 2500, 1e-6);

  // A clockwise sweep is stored reversed, still counter-clockwise.
  hpgl_arc_params cw{0, 1000, 0, 0, -90, 5}; // a0 = 90 degrees
  vxpl_add_hpgl_arc(&pen, db_.get(), &cw, 0, 0);
  arc = vxpl_get<plot_arc>(vx_get_first_obj(db_->head));
  // The cosine is compared because a start of 0 and one of 2 pi are the same direction and both
  // must pass.
  EXPECT_NEAR(std::cos(arc.arc.start), 1.0, 1e-9); // a0 - 90 = 0
  EXPECT_NEAR(arc.arc.end, kPi / 2, 1e-9);
  // The pen follows the drawing direction, not the stored one: it ends at angle 0, which is the
  // start of the reversed arc.
  EXPECT_NEAR(pen.x, 1000, 1e-6);
  EXPECT_NEAR(pen.y, 0, 1e-6);

  // Chord 10 or more: equal chords, here 4 of 8.75 degrees.
  Db chords(vxpl_create_db());
  hpgl_arc_params run{1000, 0, 0, 0, 35, 10};
  vxpl_add_hpgl_arc(&pen, chords.get(), &run, 0, 0);
  std::vector<obj_handle> segs = items(chords.get());
  // 35 degrees at no more than 10 each needs four chords; three would be 11.67 degrees apiece.
  ASSERT_EQ(segs.size(), 4u);
  cpoint from{1000, 0};
  for (size_t i = 0; i < segs.size(); ++i) {
    // The walk is newest first, so the index counts from the back to follow the chords in drawing
    // order, each starting where the one before it ended.
    auto s = vxpl_get<plot_segment>(segs[segs.size() - 1 - i]); // oldest first
    EXPECT_EQ(vxpl_entity_kind(segs[i]), VXPL_SEGMENT);
    EXPECT_NEAR(s.s.p1.x, from.x, 1e-9);
    EXPECT_NEAR(s.s.p1.y, from.y, 1e-9);
    EXPECT_NEAR(angle_of(s.s.p2, {0, 0}), 8.75 * (i + 1) * kPi / 180, 1e-9);
    from = s.s.p2;
  }
  EXPECT_NEAR(pen.x, from.x, 1e-9);
  EXPECT_NEAR(angle_of(pen, {0, 0}), 35 * kPi / 180, 1e-9);
}

TEST_F(QuornHpgl, ArcOfAbsurdSweepBuildsABoundedRunOfChords) {
  // A damaged plot file: millions of degrees at the smallest chord angle.
  // The chords stay within the geometry library's bound, and the pen still
  // ends where the sweep does.
  for (float sweep : {1790000.0f, -1790000.0f, 3.0e7f}) {
    SCOPED_TRACE(sweep);
    Db db(vxpl_create_db());
    hpgl_arc_params huge{1000, 0, 0, 0, sweep, 10};
    cpoint pen{};
    vxpl_add_hpgl_arc(&pen, db.get(), &huge, 0, 0);
    const std::size_t n = items(db.get()).size();
    // The lower limit makes sure a huge sweep is still drawn as a long run and not dropped or cut
    // down to a few chords.
    EXPECT_GT(n, 1000u);
    EXPECT_LE(n, std::size_t{KO_MAX_CHORDS});
    // Whole turns do not move the end point. 1790000 is 4972 turns and 80 degrees, the negative
    // sweep gives -80 because fmod keeps the sign, and 3.0e7 leaves 120.
    const double end = std::fmod(double(sweep), 360.0) * kPi / 180;
    EXPECT_NEAR(pen.x, 1000 * std::cos(end), 1e-3);
    EXPECT_NEAR(pen.y, 1000 * std::sin(end), 1e-3);
  }
  // Sweeps that are no number add nothing and leave the pen.
  Db db(vxpl_create_db());
  hpgl_arc_params inf{1000, 0, 0, 0, INFINITY, 10};
  cpoint pen{};
  vxpl_add_hpgl_arc(&pen, db.get(), &inf, 0, 0);
  EXPECT_TRUE(items(db.get()).empty());
  EXPECT_EQ(pen.x, 1000.0);
}

namespace {

// Adds entities so that the walk (newest first) meets them in this order:
// segment, closed polyline (same pen), circle with a pen above 8, arc
// through angle 0, text, ellipse, deleted segment.
void fill_writer_db(list_db* db) {
  plot_segment gone{};
  gone.s = segment{{0, 0}, {100, 100}};
  vxpl_add_segment(db, &gone);
  // The delete must follow its add at once: the first object is the newest, so after another add
  // it would be the wrong entity.
  vxpl_delete_entity(vx_get_first_obj(db->head));

  plot_ellip ell{};
  ell.e = ellip{{0, 0}, {0, 1}, 100, 50};
  vxpl_add_ellip(db, &ell);

  std::vector<uint64_t> tb((vxpl_text_entity_size(2) + 7) / 8);
  auto* txt = reinterpret_cast<plot_text*>(tb.data());
  txt->t = text{{2500, 5000}, {0.0, 1.0}, 2, {}, 25000, 2, {'H', 'i', 0, 0}};
  vxpl_add_text(db, txt);

  plot_arc arc{};
  arc.h.pen = 20;
  // From 6 to 1 radians through 0 is 1 + 2 pi - 6 = 1.283185 radians, the 73.521088 degrees in the
  // expected AA command.
  arc.arc = trcircle{{0, 0}, 2500, 6.0, 1.0}; // passes through angle 0
  vxpl_add_arc(db, &arc);

  plot_circle cir{};
  cir.h.pen = 9;
  cir.c = circle{{25000, 25000}, 5000};
  vxpl_add_circle(db, &cir);

  std::vector<uint64_t> pb((vxpl_polyline_entity_size(3) + 7) / 8);
  auto* pl = reinterpret_cast<plot_polyline*>(pb.data());
  pl->pl.closed = 1;
  pl->pl.n = 3;
  pl->pl.p[0] = {0, 0};
  pl->pl.p[1] = {2500, 0};
  pl->pl.p[2] = {2500, 2500};
  vxpl_add_polyline(db, pl);

  plot_segment seg{};
  seg.s = segment{{0, 0}, {2500, 1250}};
  vxpl_add_segment(db, &seg);
}

// Coordinates are divided by 25 and cut toward zero: the arc starts at y = 2500 sin 6 = -698.5,
// which gives -27 and not -28. SP, LT and VS2 appear only when the selected pen changes; pens 9
// and 20 both select 8, so the arc has none. The two bare newlines at the end stand for the
// ellipse and the deleted segment, which draw nothing.
const char kExpectedPlot[] =
    "IN;\n"
    "SP1;\nLT;\nVS2;\nPU0,0;\nPD100,50;\n\n"
    "PU0,0;\nPD100,0;\nPD100,100;\nPD0,0;\n\n"
    "SP8;\nLT;\nVS2;\nPU1000,1000;\nPD;CI200,1;\n\n"
    "PU96,-27;\nPD;AA0,0,73.521088,1;\n\n"
    "SP1;\nLT;\nVS2;\nPU100,200;\nLO1;\nDI1.000000,0.000000;\nSI2,2;\nLBHi,\x03\n\n"
    "\n"
    "\n"
    "PU0,0;SP;";

// Writes the plot to a file in a fresh directory and returns its bytes; mkdtemp fills in the X
// characters, so the template must be a writable array. The file is closed before it is read back,
// since buffered output would otherwise be missed, and removed before rmdir, which takes only an
// empty directory.
std::string write_plot(list_db* db, int32_t* result = nullptr) {
  char dir_template[] = "/tmp/quorn_hpgl_XXXXXX";
  char* dir = mkdtemp(dir_template);
  EXPECT_NE(dir, nullptr);
  std::string path = std::string(dir) + "/out.plt";
  FILE* f = std::fopen(path.c_str(), "wb");
  int32_t r = vxpl_write_hpgl(db, f);
  if (result) *result = r;
  std::fclose(f);
  f = std::fopen(path.c_str(), "rb");
  std::string data;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) data.append(buf, n);
  std::fclose(f);
  std::remove(path.c_str());
  rmdir(dir);
  return data;
}

} // namespace

TEST_F(QuornHpgl, WriterOutputByteForByte) {
  fill_writer_db(db_.get());
  int32_t result = EOF;
  EXPECT_EQ(write_plot(db_.get(), &result), std::string(kExpectedPlot));
  EXPECT_GE(result, 0);

  // The same bytes under a locale with a decimal comma.
  std::string old = std::setlocale(LC_NUMERIC, nullptr);
  const char* comma = nullptr;
  // setlocale returns null and changes nothing when a locale is not installed, so the first name
  // that works is used.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "ru_RU.UTF-8", "ru_RU.utf8"})
    if (std::setlocale(LC_NUMERIC, name)) {
      comma = name;
      break;
    }
  if (comma) {
    EXPECT_EQ(write_plot(db_.get()), std::string(kExpectedPlot)) << comma;
  }
  // The locale belongs to the whole process, so it is put back before GTEST_SKIP returns from the
  // test.
  std::setlocale(LC_NUMERIC, old.c_str());
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma is installed";
}

TEST_F(QuornHpgl, WriterSizesAndPens) {
  struct Case {
    double height_um;
    // Character sizes are whole centimetres, cut and not rounded: 123456 gives 12, and 5000, half
    // a centimetre, gives 0.
    const char* sizes;
  } cases[] = {{25000, "SI2,2;"}, {5000, "SI0,0;"}, {123456, "SI12,12;"}};
  for (const Case& c : cases) {
    Db db(vxpl_create_db());
    std::vector<uint64_t> tb((vxpl_text_entity_size(1) + 7) / 8);
    auto* txt = reinterpret_cast<plot_text*>(tb.data());
    txt->t = text{{0, 0}, {0.0, 1.0}, 0, {}, c.height_um, 1, {'A', 0, 0, 0}};
    vxpl_add_text(db.get(), txt);
    EXPECT_NE(write_plot(db.get()).find(c.sizes), std::string::npos) << c.height_um;
  }
  // Pens 8 and above are all pen 8: one selection for the three.
  Db db(vxpl_create_db());
  for (int32_t pen : {8, 15, 20}) {
    plot_segment s{};
    s.h.pen = pen;
    vxpl_add_segment(db.get(), &s);
  }
  std::string out = write_plot(db.get());
  // Equal positions mean a single match, but also hold when there is none, so the next check is
  // needed too.
  EXPECT_EQ(out.find("SP8;"), out.rfind("SP8;"));
  EXPECT_NE(out.find("SP8;"), std::string::npos);
}

TEST_F(QuornHpgl, WriterReportsAFailedWrite) {
  fill_writer_db(db_.get());
  FILE* full = std::fopen("/dev/full", "wb");
  if (!full) GTEST_SKIP() << "/dev/full is not available";
  // /dev/full opens normally and fails on writing. Output this short may sit in the stdio buffer,
  // so the writer has to notice an error that shows up only on flushing.
  EXPECT_EQ(vxpl_write_hpgl(db_.get(), full), EOF);
  std::fclose(full);
}
