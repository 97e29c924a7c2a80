// Writes the element library through the editor's drawing writer.
#include "tools/startdata/Library.h"

#include "editor/document/DrawingWriter.h"
#include "editor/exchange/ExchangeEntities.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/font_description.h"
#include "platform/sys/sys.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace startdata {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::int32_t kOutlinePen = 0;

// Millimetres to micrometres without rounding, as the result stays floating point: 2.54 gives
// 2540.0.
cpoint um(Point p) {
  return {1000.0 * p.x, 1000.0 * p.y};
}

// A contact: a segment of role 2 whose two ends are the contact point;
// pin 0 is the element marker.
bool AddContact(list_db* db, Point p, int pin) {
  entity_header h = exchange::NewHeader(0, 1, 508.0);
  h.role = 2;
  // FindContact in Sample.cpp looks for role 2 and this number when it joins a net, so both must
  // stay as they are for pins to be found.
  h.ref1 = pin;
  return exchange::AddSegment(db, h, um(p), um(p));
}

// Converts one item to an entity of the database; false means that it was not added. Path and
// Closed differ only in the last argument of AddPolyline. The other kinds read points[0], so they
// must hold their one point.
bool AddItem(list_db* db, const Item& it) {
  switch (it.kind) {
  case Item::Path:
  case Item::Closed: {
    std::vector<cpoint> pts;
    for (Point p : it.points) pts.push_back(um(p));
    return exchange::AddPolyline(db, exchange::NewHeader(kOutlinePen, 0, 0.0), pts.data(),
                                 static_cast<std::uint32_t>(pts.size()), it.kind == Item::Closed);
  }
  case Item::Circle:
    return exchange::AddCircle(db, exchange::NewHeader(kOutlinePen, 0, 0.0), um(it.points[0]), 1000.0 * it.r);
  case Item::Arc:
    // The description gives degrees and the call gets radians: 90 becomes about 1.5708.
    return exchange::AddArc(db, exchange::NewHeader(kOutlinePen, 0, 0.0), um(it.points[0]), 1000.0 * it.r,
                            it.from * kPi / 180.0, it.to * kPi / 180.0);
  case Item::Text: {
    vxpl_font_description font{};
    font.lfHeight = font.lfWidth = static_cast<std::int32_t>(1000.0 * it.r);
    font.lfWeight = 100;
    font.lfCharSet = gdi::kCharSetCyrillic;
    gdi::set_face_name(font, "Redarazi");
    text t{};
    t.origin = um(it.points[0]);
    t.dir = {0.0, 1.0};
    t.height = 1000.0 * it.r;
    return exchange::AddText(db, exchange::NewHeader(0, 2, 1.0), font, t, psys::utf8_to_cp1251(it.chars));
  }
  }
  return false;
}

// Builds a database for one view, writes it to `path` and destroys it on success and failure
// alike. A view that could not be added in full is not written.
bool WriteBloc(const View& view, const std::string& path) {
  list_db* db = vxpl_create_db();
  g_doc.EntityCount = 0;
  bool ok = AddView(db, view);
  g_doc.DrawingPath = path;
  // This is global state, which would otherwise keep the path left by an earlier drawing.
  g_doc.CompanionPath.clear();
  ok = ok && WriteDrawingFile(db, kWriteWorking);
  vxpl_destroy_db(db);
  return ok;
}

} // namespace

bool AddView(list_db* db, const View& view) {
  // The database's head is written first: add in the reverse of file order.
  for (auto it = view.items.rbegin(); it != view.items.rend(); ++it)
    if (!AddItem(db, *it)) return false;
  // With three pins the calls add 3, 2, 1 and then the marker 0, so a walk from the head meets 0,
  // 1, 2, 3.
  for (int k = static_cast<int>(view.pins.size()); k >= 1; --k)
    if (!AddContact(db, view.pins[static_cast<size_t>(k - 1)], k)) return false;
  // The marker lies on pin 1, which makes that pin the element's reference point. The view must
  // have at least one pin, as front() of an empty vector is undefined.
  return AddContact(db, view.pins.front(), 0);
}

// Works in two passes: the first finds the bounds of pins and geometry, which set the picture's
// size, and the second draws with the same bounds as origin.
bool WriteViewPicture(const View& view, const std::string& path) {
  constexpr double kScale = 8.0; // pixels a millimetre
  constexpr double kMargin = 2.0;
  // The bounds start inside out, so the first point taken replaces all four.
  double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
  auto take = [&](double x, double y) {
    x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
  };
  for (Point p : view.pins) take(p.x, p.y);
  for (const Item& it : view.items) {
    // An arc is measured as its full circle, which may leave blank space but cannot cut it off.
    if (it.kind == Item::Circle || it.kind == Item::Arc) {
      take(it.points[0].x - it.r, it.points[0].y - it.r);
      take(it.points[0].x + it.r, it.points[0].y + it.r);
    } else if (it.kind != Item::Text) {
      for (Point p : it.points) take(p.x, p.y);
    }
  }
  // Whole 32-pixel words a row: the picture's rows carry no padding bits,
  // so the same description gives the same bytes.
  const int w = (static_cast<int>(std::ceil((x2 - x1 + 2 * kMargin) * kScale)) + 31) / 32 * 32;
  // The height needs no rounding to 32: an extent of 10 mm gives (10 + 4) * 8 = 112 rows, where
  // the same extent across becomes 128 pixels.
  const int h = static_cast<int>(std::ceil((y2 - y1 + 2 * kMargin) * kScale));
  QImage image(w, h, QImage::Format_RGB32);
  // A new QImage has undefined contents until it is filled.
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image is converted.
    QPainter p(&image);
    // Smoothed edges would add greys, which the two-colour conversion below would have to force to
    // black or white.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 2));
    // Picture rows grow downwards while y grows upwards, so y is measured from the top bound: the
    // point (x1, y2) lands at pixel (16, 16).
    auto at = [&](Point q) { return QPointF((q.x - x1 + kMargin) * kScale, (y2 - q.y + kMargin) * kScale); };
    for (const Item& it : view.items) {
      switch (it.kind) {
      case Item::Path:
      case Item::Closed: {
        QPolygonF poly;
        for (Point q : it.points) poly << at(q);
        if (it.kind == Item::Closed) p.drawPolygon(poly);
        else p.drawPolyline(poly);
        break;
      }
      case Item::Circle:
        p.drawEllipse(at(it.points[0]), it.r * kScale, it.r * kScale);
        break;
      case Item::Arc: {
        const QPointF c = at(it.points[0]);
        const double r = it.r * kScale;
        double span = it.to - it.from;
        // Arcs run counter-clockwise and may pass through 0 degrees: from 270 to 90 gives -180,
        // made 180. Equal angles give a full circle.
        if (span <= 0) span += 360.0;
        // Qt takes arc angles in sixteenths of a degree, positive counter-clockwise, so 90 becomes
        // 1440.
        p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), static_cast<int>(it.from * 16),
                  static_cast<int>(span * 16));
        break;
      }
      case Item::Text:
        break; // the stroke font is the editor's; the picture shows the geometry
      }
    }
    for (Point q : view.pins) p.drawRect(QRectF(at(q) - QPointF(3, 3), QSizeF(6, 6)));
  }
  // Giving the palette fixes which bit value is black and which is white.
  const QVector<QRgb> palette{qRgb(0, 0, 0), qRgb(255, 255, 255)};
  const QImage mono = image.convertToFormat(QImage::Format_Mono, palette, Qt::ThresholdDither);
  return mono.save(QString::fromStdString(psys::native_path(path)), "BMP");
}

// Stops at the first failure and leaves the files already written in place.
bool WriteLibrary(const std::vector<Element>& elements, const std::string& libDir, std::string& error) {
  const std::string mont = psys::join_path(libDir, "Mont");
  // The library folder comes first because Mont lies inside it.
  for (const std::string& d : {libDir, mont})
    if (!psys::dir_exists(d) && !psys::create_dir(d)) {
      error = "cannot create " + d;
      return false;
    }
  for (const Element& e : elements) {
    const std::string scheme = psys::join_path(libDir, e.name + ".b");
    // Both blocs have the same file name and only the folder tells them apart; PlaceElement in
    // Sample.cpp builds the same two paths.
    const std::string board = psys::join_path(mont, e.name + ".b");
    const std::string picture = psys::join_path(libDir, e.name + ".bmp");
    if (!WriteBloc(e.scheme, scheme) || !WriteBloc(e.board, board)) {
      error = "cannot write the blocs of " + e.name;
      return false;
    }
    if (!WriteViewPicture(e.scheme, picture)) {
      error = "cannot write " + picture;
      return false;
    }
  }
  return true;
}

} // namespace startdata
