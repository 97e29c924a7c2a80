// The renderer against plain QPainter drawing of the same primitives, and a
// paint with a 0.01 mm grid against one without, on a 1920 x 1080 buffer.
// Goals: DrawPlotDb within 3x of QPainter; the grid paint within 1.2x.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/common/best_of.h"
#include "bench/common/mixed_entities.h"
#include "editor/render/EntityRenderer.h"
#include "editor/render/PaintCycle.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/qt_device_context.h"
#include "platform/gdi/recording_device_context.h"

namespace {

using benchmix::BestOf;

constexpr int kEntities = 100000;
constexpr ClientGeometry kScreen{1920, 1080, 36, 20, 16, 20};

// Segments, circles, arcs and 4-point polylines spread over the sheet.
void Fill(list_db* db) {
  std::vector<double> poly = benchmix::PolylineBuffer();
  for (int i = 0; i < kEntities; ++i) benchmix::AddMixedEntity(db, i, poly);
}

// The same primitives in device coordinates, with QPainter alone.
void PlainQPainter(QImage& image, const gdi::DeviceContext& map) {
  QPainter p(&image);
  auto dev = [&](double x, double y) {
    double dx, dy;
    map.logical_to_device(x, y, &dx, &dy);
    return QPointF(dx, dy);
  };
  const QColor colors[8] = {Qt::black, Qt::blue, Qt::green, Qt::cyan, Qt::red, Qt::magenta, Qt::yellow, Qt::black};
  for (int i = 0; i < kEntities; ++i) {
    QPen pen(colors[i % 8]);
    pen.setWidth(1);
    p.setPen(pen);
    const double x = 1000.0 * (i % 400) + 10000, y = 1000.0 * ((i / 400) % 280) + 10000;
    switch (i % 4) {
    case 0: p.drawLine(dev(x, y), dev(x + 800, y + 600)); break;
    case 1:
    case 2: {
      const QPointF a = dev(x - 400, y + 400), b = dev(x + 400, y - 400);
      if (i % 4 == 1) p.drawEllipse(QRectF(a, b));
      else p.drawArc(QRectF(a, b), 0, int(2.0 * 180 / M_PI * 16));
      break;
    }
    default: {
      QPointF pts[4];
      for (int k = 0; k < 4; ++k) pts[k] = dev(x + 200.0 * k, y + (k % 2) * 300.0);
      p.drawPolyline(pts, 4);
      break;
    }
    }
  }
}


} // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  SetDefaultViewSettings(MainViewSettings);
  const std::int32_t sheet[4] = {0, 0, 420, 297};
  std::copy(sheet, sheet + 4, SheetFormat);
  RectMmToWorld(&ViewWorldRect, MainViewSettings.rect);
  list_db* db = vxpl_create_db();
  Fill(db);
  QImage image(1920, 1080, QImage::Format_RGB32);

  const double renderer = BestOf(5, [&] {
    image.fill(Qt::white);
    gdi::QtDeviceContext dc(&image);
    ApplyViewMapping(dc, kScreen);
    DrawPlotDb(db, dc, &MainViewSettings);
  });
  const double plain = BestOf(5, [&] {
    image.fill(Qt::white);
    gdi::RecordingDeviceContext map; // the mapping only; QPainter draws
    ApplyViewMapping(map, kScreen);
    PlainQPainter(image, map);
  });

  g_doc.PlotDb = db;
  NullPaintHost host;
  auto paint = [&] {
    image.fill(Qt::white);
    gdi::QtDeviceContext dc(&image);
    RunPaintCycle(dc, kScreen, host);
  };
  g_ed.GridVisible = 0;
  const double withoutGrid = BestOf(5, paint);
  g_ed.GridVisible = 1;
  g_ed.GridStep = 0.01;
  const double withGrid = BestOf(5, paint);
  g_doc.PlotDb = nullptr;
  vxpl_destroy_db(db);

  const double r1 = renderer / plain, r2 = withGrid / withoutGrid;
  std::printf("DrawPlotDb, %d entities: %.1f ms; QPainter: %.1f ms; ratio %.2f (goal 3.0) %s\n", kEntities, renderer,
              plain, r1, r1 <= 3.0 ? "ok" : "OVER");
  std::printf("paint with a 0.01 mm grid: %.1f ms; without: %.1f ms; ratio %.2f (goal 1.2) %s\n", withGrid,
              withoutGrid, r2, r2 <= 1.2 ? "ok" : "OVER");
  return (r1 <= 3.0 && r2 <= 1.2) ? 0 : 1;
}
