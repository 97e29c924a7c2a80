// The edit engine on the 100,000 entities of the mix of bench/common: a
// window pick against a walk that only classifies the same entities with the
// layout functions (goal 2x), and a Move of all against the work a Move
// does at the least: every entity read, moved and written back (goal 3x),
// on a 1920 x 1080 buffer. The repaint that follows either is the render
// bench's.
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/common/best_of.h"
#include "bench/common/mixed_entities.h"
#include "bench/common/stroke_font.h"
#include "editor/edit/EditApply.h"
#include "editor/edit/PickEngine.h"
#include "editor/render/EntityRenderer.h"
#include "editor/render/PaintCycle.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/qt_device_context.h"

namespace {

using benchmix::BestOf;

constexpr int kEntities = 100000;
constexpr ClientGeometry kScreen{1920, 1080, 36, 20, 16, 20};

// The baseline: every entity read and classified against the window.
int ClassifyAll(list_db* db, xy_rect window) {
  int hits = 0;
  std::vector<double> buf(64);
  obj_handle cursor = db->head;
  for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
       item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS)) {
    const std::uint32_t size = vx_get_boxed_obj_size(item);
    if (buf.size() * 8 < size) buf.resize((size + 7) / 8);
    vxpl_read_entity(item, buf.data(), size);
    std::uint8_t code = 4;
    switch (vxpl_entity_kind(item)) {
    case VXPL_SEGMENT: code = ko_layout_rect_segm(&window, &reinterpret_cast<plot_segment*>(buf.data())->s); break;
    case VXPL_CIRCLE: code = ko_layout_rect_circle(&window, &reinterpret_cast<plot_circle*>(buf.data())->c); break;
    case VXPL_ARC: code = ko_layout_rect_trcircle(&window, &reinterpret_cast<plot_arc*>(buf.data())->arc); break;
    case VXPL_POLYLINE:
      code = ko_layout_rect_polyline(&window, &reinterpret_cast<plot_polyline*>(buf.data())->pl);
      break;
    case VXPL_ELLIP: code = ko_layout_rect_ellip(&window, &reinterpret_cast<plot_ellip*>(buf.data())->e); break;
    case VXPL_TRELLIP: code = ko_layout_rect_trellip(&window, &reinterpret_cast<plot_trellip*>(buf.data())->e); break;
    case VXPL_TEXT: {
      // A text's box from a width of half its height per character.
      const text& t = reinterpret_cast<plot_text*>(buf.data())->t;
      code = ko_layout_rect_text(&window, 0.5 * t.height * t.len, 0.0, &t);
      break;
    }
    default: break;
    }
    hits += code == 1 || code == 2;
  }
  return hits;
}

// The least a Move does: every entity read, moved and written back.
void MoveAll(list_db* db, double dx) {
  std::vector<double> buf(64);
  EditTransform tr;
  tr.t = {dx, 0.0};
  obj_handle cursor = db->head;
  for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
       item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS)) {
    const std::uint32_t size = vx_get_boxed_obj_size(item);
    if (buf.size() * 8 < size) buf.resize((size + 7) / 8);
    vxpl_read_entity(item, buf.data(), size);
    TransformEntity(vxpl_entity_kind(item), buf.data(), tr);
    vxpl_write_entity(item, buf.data(), size);
  }
}

void ClearMarks(list_db* db) {
  obj_handle cursor = db->head;
  for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
       item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS)) {
    entity_header h = vxpl_get<entity_header>(item);
    h.mark = 1;
    vxpl_put(item, h);
  }
}

} // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmix::LoadStrokeFont();
  SetDefaultViewSettings(MainViewSettings);
  const std::int32_t sheet[4] = {0, 0, 420, 297};
  std::copy(sheet, sheet + 4, SheetFormat);
  RectMmToWorld(&ViewWorldRect, MainViewSettings.rect);
  list_db* db = benchmix::MixedDrawing(kEntities, true);
  g_doc.EntityCount = kEntities;
  QImage image(1920, 1080, QImage::Format_RGB32);
  const xy_rect window{0, 0, 500000, 400000};

  int hits = 0;
  const double classify = BestOf(5, [&] { hits = ClassifyAll(db, window); });
  g_ed.SaveBlocState = 3;
  g_ed.WindowRect = window;
  const double pick = BestOf(5, [&] {
    ClearMarks(db);
    image.fill(Qt::white);
    gdi::QtDeviceContext dc(&image);
    ApplyViewMapping(dc, kScreen);
    const double p[2] = {0, 0};
    PickTransformDb(db, dc, &MainViewSettings, p, pickengine::kPick, 0.0, 1.0);
  });
  g_ed.SaveBlocState = 0;

  double shift = 10.0;
  const double moveAll = BestOf(5, [&] {
    MoveAll(db, shift);
    shift = -shift;
  });
  // Every entity marked by the pick above stays marked while the move is
  // under way (CopyKind 2 keeps the marks), so each run moves all of them.
  double step = 10.0;
  // The pick before each Move is made outside the clock.
  double move = 1e300;
  for (int run = 0; run < 5; ++run) {
    ClearMarks(db);
    g_ed.PickFound = 0;
    g_ed.CopyKind = 0;
    image.fill(Qt::white);
    gdi::QtDeviceContext dc(&image);
    ApplyViewMapping(dc, kScreen);
    g_ed.SaveBlocState = 3;
    const double p0[2] = {0, 0};
    PickTransformDb(db, dc, &MainViewSettings, p0, pickengine::kPick, 0.0, 1.0);
    g_ed.SaveBlocState = 0;
    g_ed.PickFound = 0;
    const double p[2] = {step, 0};
    step = -step;
    move = std::min(move, BestOf(1, [&] { PickTransformDb(db, dc, &MainViewSettings, p, pickengine::kApply, 0.0, 1.0); }));
  }
  vxpl_destroy_db(db);

  const double r1 = pick / classify, r2 = move / moveAll;
  std::printf("window pick, %d entities (%d hits): %.1f ms; classifying walk: %.1f ms; ratio %.2f (goal 2.0) %s\n",
              kEntities, hits, pick, classify, r1, r1 <= 2.0 ? "ok" : "OVER");
  std::printf("Move of all: %.1f ms; every entity read, moved and written back: %.1f ms; ratio %.2f (goal 3.0) %s\n",
              move, moveAll, r2, r2 <= 3.0 ? "ok" : "OVER");
  return (r1 <= 2.0 && r2 <= 3.0) ? 0 : 1;
}
