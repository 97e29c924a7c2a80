// Snapping and picking fixtures: a recording device context mapped at 300 by
// 400 micrometres per pixel (y up), so the 5-pixel aperture of a point on a
// pixel is exactly 2500 micrometres, and a drawing listed in walk order.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "core_plot_fixtures.h"
#include "platform/gdi/recording_device_context.h"

namespace ifx {

// Logical x and y lengths of one pixel.
inline constexpr double kPixelX = 300.0, kPixelY = 400.0;
// The 5-pixel aperture of a point on a pixel: the diagonal of 1500 by 2000.
inline constexpr double kSnapR = 2500.0;

inline void MapView(gdi::DeviceContext& dc) {
  dc.set_map_mode(gdi::MapMode::Anisotropic);
  dc.set_window_ext(300, 400);
  dc.set_viewport_ext(1, -1);
}

struct MappedView {
  gdi::RecordingDeviceContext dc;
  MappedView() { MapView(dc); }
};

// A plot database whose walk meets the entities in the order they are listed.
class Drawing {
public:
  ~Drawing() {
    if (db_) vxpl_destroy_db(db_);
  }
  Drawing& segment(double x1, double y1, double x2, double y2) {
    return add([=](list_db* db) {
      auto e = fx::Segment(fx::Header(), x1, y1, x2, y2);
      vxpl_add_segment(db, &e);
    });
  }
  Drawing& circle(double x, double y, double r) {
    return add([=](list_db* db) {
      auto e = fx::Circle(fx::Header(), x, y, r);
      vxpl_add_circle(db, &e);
    });
  }
  Drawing& arc(double x, double y, double r, double start, double end) {
    return add([=](list_db* db) {
      auto e = fx::Arc(fx::Header(), x, y, r, start, end);
      vxpl_add_arc(db, &e);
    });
  }
  // An ellipse with its major axis along x.
  Drawing& ellipse(double x, double y, double a, double b) {
    return add([=](list_db* db) {
      auto e = fx::Ellipse(fx::Header(), x, y, 0.0, 1.0, a, b);
      vxpl_add_ellip(db, &e);
    });
  }
  Drawing& ellArc(double x, double y, double a, double b, double start, double end) {
    return add([=](list_db* db) {
      auto e = fx::EllArc(fx::Header(), x, y, 0.0, 1.0, a, b, start, end);
      vxpl_add_trellip(db, &e);
    });
  }
  Drawing& polyline(bool closed, std::vector<std::pair<double, double>> pts) {
    return add([=](list_db* db) {
      auto b = fx::Polyline(fx::Header(), closed, pts);
      vxpl_add_polyline(db, b.as<plot_polyline>());
    });
  }
  Drawing& text(std::string_view s, double x, double y) {
    std::string str(s);
    return add([=](list_db* db) {
      auto b = fx::Text(fx::Header(), str, x, y, 2500.0);
      vxpl_add_text(db, b.as<plot_text>());
    });
  }
  // The database, built once: the adders put each new entity at the head,
  // so the list is added from its end.
  list_db* db() {
    if (!db_) {
      db_ = vxpl_create_db();
      for (auto it = adds_.rbegin(); it != adds_.rend(); ++it) (*it)(db_);
    }
    return db_;
  }

private:
  Drawing& add(std::function<void(list_db*)> f) {
    adds_.push_back(std::move(f));
    return *this;
  }
  std::vector<std::function<void(list_db*)>> adds_;
  list_db* db_ = nullptr;
};

} // namespace ifx
