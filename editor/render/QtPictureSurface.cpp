/*
 * Holds a copy of a painted image so that a later paint can put it back and redraw only the
 * changed rectangles. Copying back and erasing go through the context's own painter, and the clip
 * that erasing leaves set confines drawing until it is lifted.
 */
#include "editor/render/QtPictureSurface.h"

#include <QPainter>
#include <QRegion>

#include "platform/gdi/qt_device_context.h"

namespace {

QRect ToQRect(const gdi::Rect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

} // namespace

std::uint64_t QtPictureSurface::drawn() const { return dc_.primitives(); }

void QtPictureSurface::keep(const std::vector<gdi::Rect>& rects) {
  // The context's painter is ended while the image is read, and begun again
  // with the context's own state.
  dc_.end();
  // An empty list means the whole image; a changed size or format also forces a full copy, since
  // the old one no longer matches.
  if (rects.empty() || kept_.size() != image_.size() || kept_.format() != image_.format()) {
    kept_ = image_.copy();
  } else {
    QPainter p(&kept_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const gdi::Rect& r : rects) p.drawImage(ToQRect(r), image_, ToQRect(r));
  }
  dc_.resume();
}

bool QtPictureSurface::restore() {
  if (kept_.isNull() || kept_.size() != image_.size() || kept_.format() != image_.format()) return false;
  QPainter* p = dc_.painter();
  p->save();
  // A clip left on the painter would keep part of the old picture from coming back.
  p->setClipping(false);
  p->setCompositionMode(QPainter::CompositionMode_Source);
  p->drawImage(0, 0, kept_);
  p->restore();
  return true;
}

void QtPictureSurface::clipAndErase(const std::vector<gdi::Rect>& rects) {
  QPainter* p = dc_.painter();
  p->save();
  p->setClipping(false);
  p->setCompositionMode(QPainter::CompositionMode_Source);
  QRegion region;
  if (rects.empty()) {
    p->fillRect(image_.rect(), Qt::white);
  } else {
    for (const gdi::Rect& r : rects) {
      p->fillRect(ToQRect(r), Qt::white);
      region += ToQRect(r);
    }
  }
  p->restore();
  // Set after restore(), which would otherwise bring back the clip saved above.
  if (rects.empty()) p->setClipping(false);
  else p->setClipRegion(region);
}

void QtPictureSurface::unclip() { dc_.painter()->setClipping(false); }

KeptPicture& MainWindowPicture() {
  static KeptPicture picture;
  return picture;
}

QImage& MainWindowKeptImage() {
  static QImage image;
  return image;
}
