// The renderer against plain QPainter drawing the same primitives with the
// same device coordinates and pens, on a 1920 x 1080 buffer, for the mix of
// bench/common at 1,000 to 1,000,000 entities; and, at 100,000, a paint with
// a 0.01 mm grid against one without.
// Goals: DrawPlotDb within 2x of QPainter; the grid paint within 1.2x; the
// time growing at most linearly with the drawing (the exponent is printed).
// Usage: ./render_bench [entities...]
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/common/best_of.h"
#include "bench/common/mixed_entities.h"
#include "bench/common/stroke_font.h"
#include "editor/render/EntityRenderer.h"
#include "editor/render/PaintCycle.h"
#include "editor/document/CompanionBinding.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "geometry/lumet.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/qt_device_context.h"
#include "platform/gdi/recording_device_context.h"

namespace {

using benchmix::BestOf;
using benchmix::MixKind;

// Draws the same entities into one image twice, through DrawPlotDb and through a bare QPainter,
// and compares the times. Prepare uses the renderer's own view mapping to turn each shape into
// device coordinates and a pen, so PlainQPainter only issues draw calls while timed. A size of
// exactly 100000 also runs the full paint cycle with and without the grid. Exceeding a ratio goal
// makes the exit status 1; the scaling exponent is only printed.
constexpr ClientGeometry kScreen{1920, 1080, 36, 20, 16, 20};

// Red is in the lowest byte and blue in the third, so 0xFF0000 is pure blue.
QColor Qc(std::uint32_t ref) { return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }

// What plain QPainter is given: every entity's primitive in device
// coordinates with its pen, worked out before the clock starts.
struct Plain {
  struct Item {
    MixKind kind;
    QPen pen;
    QColor textColor;
    // Segments use two points, texts only the first as their origin, polylines all of them.
    QPointF p[benchmix::kPolylinePoints];
    QRectF box;       // circles, arcs; ellipses about the origin
    QTransform place; // ellipses and elliptic arcs
    // In sixteenths of a degree, as QPainter takes them: a quarter turn is 1440.
    int a0 = 0, span = 0;
  };
  std::vector<Item> items;
  std::vector<QLineF> strokeLines; // one stroke text's lines, about its origin
  QPointF strokeOrigin;
  QFont outline;
  QString chars;
};

// The pen the renderer chooses for an unmarked entity, as it reaches the device.
QPen DevicePen(int pen, double pixelsPerUnit) {
  double w;
  std::uint32_t colour;
  // In plotter mode 0 the pen number sets only the width and everything is blue; otherwise the
  // width is fixed at 300 and the number sets the colour.
  if (MainViewSettings.PlotterMode == 0) {
    w = GetPenWidth(pen, &MainViewSettings) * 1000.0;
    colour = 0xFF0000; // blue
  } else {
    w = 300;
    color c;
    GetPenColor(reinterpret_cast<float*>(&c), pen, &MainViewSettings);
    colour = ko_get_colorref(&c);
  }
  const double px = std::fabs(w) * pixelsPerUnit;
  QPen p(Qc(colour));
  // Up to one pixel the pen is a cosmetic hairline, wider ones are rounded to whole pixels with
  // round ends. A width of 300 at 0.003 pixels per unit gives 0.9 and a hairline; at 0.005 it
  // gives 1.5 and a pen of 2.
  if (px <= 1.0) {
    p.setWidth(1);
    p.setCapStyle(Qt::FlatCap);
    p.setCosmetic(true);
  } else {
    p.setWidth(static_cast<int>(std::lround(px)));
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
  }
  return p;
}

Plain Prepare(int count, const gdi::DeviceContext& map) {
  Plain out;
  auto dev = [&](double x, double y) {
    double dx, dy;
    map.logical_to_device(x, y, &dx, &dy);
    return QPointF(dx, dy);
  };
  const QPointF o = dev(0, 0);
  // Pixels per logical unit, from the mapped length of a 1000-unit vector. Subtracting the mapped
  // origin removes the offset, and hypot makes the sign of the axis irrelevant.
  const double unit = std::hypot(dev(1000, 0).x() - o.x(), dev(1000, 0).y() - o.y()) / 1000.0;
  // The stroke texts' lines as the font library leaves them, once.
  bool strokeDone = false;
  out.outline = QFont("Sans");
  // QFont accepts only pixel sizes above zero, so a small scale is held at 1. At 0.005 pixels per
  // unit the height of 400 becomes 2 pixels.
  out.outline.setPixelSize(std::max(1, static_cast<int>(std::lround(400 * unit))));
  out.chars = QString::fromLatin1(benchmix::kTextChars);
  out.items.reserve(count);
  for (int i = 0; i < count; ++i) {
    const benchmix::MixedShape s = benchmix::ShapeOf(i);
    Plain::Item it;
    it.kind = s.kind;
    it.pen = DevicePen(s.pen, unit);
    it.textColor = MainViewSettings.PlotterMode == 0 ? QColor(0, 0, 255) : Qc(IndexToColor16(s.pen));
    const double ang = std::atan2(s.axis.sin, s.axis.cos) * 180.0 / M_PI;
    switch (s.kind) {
    case MixKind::Segment: it.p[0] = dev(s.p1.x, s.p1.y), it.p[1] = dev(s.p2.x, s.p2.y); break;
    case MixKind::Circle:
    case MixKind::Arc:
      // Logical y grows upwards and device y downwards, so centre.y + r gives the top edge and the
      // rectangle keeps a positive height.
      it.box = QRectF(dev(s.centre.x - s.r, s.centre.y + s.r), dev(s.centre.x + s.r, s.centre.y - s.r));
      it.a0 = static_cast<int>(s.start * 180 / M_PI * 16);
      it.span = static_cast<int>((s.end - s.start) * 180 / M_PI * 16);
      break;
    case MixKind::Ellipse:
    case MixKind::EllArc: {
      const QPointF c = dev(s.centre.x, s.centre.y);
      // Qt applies the last call first: the box is turned about the origin and then moved to the
      // centre. The angle is negated because positive rotation is clockwise on a y-down device;
      // arc angles already count anticlockwise and keep their sign.
      it.place = QTransform().translate(c.x(), c.y()).rotate(-ang);
      it.box = QRectF(-s.a * unit, -s.b * unit, 2 * s.a * unit, 2 * s.b * unit);
      it.a0 = static_cast<int>(s.start * 180 / M_PI * 16);
      it.span = static_cast<int>((s.end - s.start) * 180 / M_PI * 16);
      break;
    }
    case MixKind::Polyline:
      for (int k = 0; k < benchmix::kPolylinePoints; ++k) it.p[k] = dev(s.pts[k].x, s.pts[k].y);
      break;
    case MixKind::StrokeText:
      it.p[0] = dev(s.x, s.y);
      // The lines are worked out for the first stroke text only and moved to the others' origins
      // when drawn. That holds only while all stroke texts share their characters and height.
      // Without gradx the list stays empty and these texts draw nothing here.
      if (!strokeDone && g_companions.gradx) {
        strokeDone = true;
        out.strokeOrigin = it.p[0];
        const CompanionCalls& v = g_companions;
        float x = static_cast<float>(s.x), y = static_cast<float>(s.y);
        for (int c = 0; c < benchmix::kTextLength; ++c) {
          *v.KTS = 0;
          // One character per call; the font's position afterwards is where the next one starts.
          v.gradx(0, x, y, float(s.fontHeight), float(s.fontHeight), 0.0f, 0.0f, benchmix::kTextChars + c, 1);
          for (int j = 0; j < *v.KTS;) {
            // An x of 99999 is a separator, not a point. The rest is read as separate pairs, not
            // as a chain: separator, A, B, separator, C, D gives the lines AB and CD.
            if (std::fabs(v.XLTS[j] - 99999.0f) <= 0.1f) ++j;
            // A last point without a partner is dropped, which also keeps j + 1 inside the count.
            if (j + 1 >= *v.KTS) break;
            out.strokeLines.emplace_back(dev(v.XLTS[j], v.YLTS[j]) - it.p[0], dev(v.XLTS[j + 1], v.YLTS[j + 1]) - it.p[0]);
            j += 2;
          }
          x = v.font->x;
          y = v.font->y;
        }
      }
      break;
    case MixKind::OutlineText: it.p[0] = dev(s.x, s.y); break;
    }
    out.items.push_back(it);
  }
  return out;
}

void PlainQPainter(QImage& image, const Plain& plain) {
  QPainter p(&image);
  // Allocated once per paint and overwritten for each stroke text, so the timed loop does not
  // allocate per entity.
  std::vector<QLineF> lines(plain.strokeLines.size());
  for (const Plain::Item& it : plain.items) {
    p.setPen(it.pen);
    switch (it.kind) {
    case MixKind::Segment: p.drawLine(it.p[0], it.p[1]); break;
    case MixKind::Circle: p.drawEllipse(it.box); break;
    case MixKind::Arc: p.drawArc(it.box, it.a0, it.span); break;
    case MixKind::Ellipse:
      p.setTransform(it.place);
      p.drawEllipse(it.box);
      // The other kinds hold final device coordinates, so a transform left in place would displace
      // whatever comes next.
      p.resetTransform();
      break;
    case MixKind::EllArc:
      p.setTransform(it.place);
      p.drawArc(it.box, it.a0, it.span);
      p.resetTransform();
      break;
    case MixKind::Polyline: p.drawPolyline(it.p, benchmix::kPolylinePoints); break;
    case MixKind::StrokeText:
      for (std::size_t k = 0; k < lines.size(); ++k) lines[k] = plain.strokeLines[k].translated(it.p[0]);
      p.drawLines(lines.data(), static_cast<int>(lines.size()));
      break;
    case MixKind::OutlineText:
      p.setFont(plain.outline);
      // Replaces the pen set at the top of the loop, since drawText takes its colour from the pen.
      p.setPen(it.textColor);
      p.drawText(it.p[0], plain.chars);
      break;
    }
  }
}

struct Row {
  int entities;
  double renderer, plain;
};

} // namespace

int main(int argc, char** argv) {
  // Qt needs the application object before fonts can be used, so it comes ahead of all drawing.
  QGuiApplication app(argc, argv);
  benchmix::LoadStrokeFont();
  benchmix::SheetView();
  const std::vector<int> sizes = benchmix::SizesFromArgs(argc, argv);
  QImage image(1920, 1080, QImage::Format_RGB32);
  std::vector<Row> rows;
  bool ok = true;

  for (int n : sizes) {
    list_db* db = benchmix::MixedDrawing(n);
    const int runs = n >= 1000000 ? 2 : 5;
    const double renderer = BestOf(runs, [&] {
      // Clearing the image is timed on both sides, so it adds the same cost to each.
      image.fill(Qt::white);
      gdi::QtDeviceContext dc(&image);
      ApplyViewMapping(dc, kScreen);
      DrawPlotDb(db, dc, &MainViewSettings);
    });
    gdi::RecordingDeviceContext map; // the mapping only; QPainter draws
    ApplyViewMapping(map, kScreen);
    // Done outside the clock: the conversion to device coordinates is not charged to QPainter,
    // while DrawPlotDb does its own within its time.
    const Plain plain = Prepare(n, map);
    const double plainMs = BestOf(runs, [&] {
      image.fill(Qt::white);
      PlainQPainter(image, plain);
    });
    rows.push_back({n, renderer, plainMs});

    if (n == 100000) {
      // The paint cycle is not passed the drawing, so it is lent through g_doc. The pointer is
      // cleared again before the database is destroyed below.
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
      g_ed.GridVisible = 0;
      g_doc.PlotDb = nullptr;
      const double r2 = withGrid / withoutGrid;
      std::printf("paint with a 0.01 mm grid, %d entities: %.1f ms; without: %.1f ms; ratio %.2f (goal 1.2) %s\n", n,
                  withGrid, withoutGrid, r2, r2 <= 1.2 ? "ok" : "OVER");
      ok = ok && r2 <= 1.2;
    }
    vxpl_destroy_db(db);
  }

  std::printf("%10s %14s %14s %7s %6s\n", "entities", "DrawPlotDb ms", "QPainter ms", "ratio", "goal");
  for (const Row& r : rows) {
    const double ratio = r.renderer / r.plain;
    std::printf("%10d %14.1f %14.1f %7.2f %6.1f %s\n", r.entities, r.renderer, r.plain, ratio, 2.0,
                ratio <= 2.0 ? "ok" : "OVER");
    ok = ok && ratio <= 2.0;
  }
  if (rows.size() >= 2) {
    const Row& a = rows.front();
    const Row& b = rows.back();
    // The slope between the first and last size on a log scale. From 1000 to 1000000 entities, a
    // time growing 1000-fold gives 1.00 and one growing 500-fold gives 0.90. The two sizes must
    // differ, or the divisor is zero.
    const double e = std::log(b.renderer / a.renderer) / std::log(double(b.entities) / a.entities);
    std::printf("scaling exponent %d..%d: %.2f (goal <= 1)\n", a.entities, b.entities, e);
  }
  return ok ? 0 : 1;
}
