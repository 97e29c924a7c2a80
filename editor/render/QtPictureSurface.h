// The kept picture's surface for a paint on an image through QPainter: the
// main window's back buffer, or an image in the tests and benchmarks.
#pragma once

#include <QImage>

#include "editor/render/KeptPicture.h"

namespace gdi {
class QtDeviceContext;
}

class QtPictureSurface : public PictureSurface {
public:
  // `dc` paints on `image`; `kept` holds the copy between paints.
  QtPictureSurface(QImage& image, gdi::QtDeviceContext& dc, QImage& kept) : image_(image), dc_(dc), kept_(kept) {}
  gdi::Size size() const override { return gdi::Size{image_.width(), image_.height()}; }
  std::uint64_t drawn() const override;
  void keep(const std::vector<gdi::Rect>& rects) override;
  bool restore() override;
  void clipAndErase(const std::vector<gdi::Rect>& rects) override;
  void unclip() override;

private:
  QImage& image_;
  gdi::QtDeviceContext& dc_;
  QImage& kept_;
};

// The main window's kept picture and its copy.
KeptPicture& MainWindowPicture();
QImage& MainWindowKeptImage();
