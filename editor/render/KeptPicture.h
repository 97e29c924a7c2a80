// The picture of the drawing kept between paints: a repaint that starts on a
// blank surface copies it back and paints again only where an entity came,
// went or changed since it was kept (a pick's marks, an edit, an add), so a
// pick or a highlight costs what it changed, not the whole drawing.
//
// What changed in the drawing the store tells: the entities added at the
// head of the list since (its count of list changes), and those written,
// deleted or re-marked in place (its log of drawn changes). Whatever it
// cannot account for (another list, any other list change such as a
// compaction, an Undo or an Open, a log that no longer reaches back) paints
// the whole picture anew, and so does a changed key of everything else the
// grid, the sheet frame and the renderer read (the view mapping, the surface
// size, the pens and colours, the grid, the document kind and sheet, the
// snap markers, the node edit).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "objects/tessary/tessary.h"
#include "platform/gdi/gdi_types.h"

struct list_db;
struct ViewSettings;

namespace gdi {
class DeviceContext;
}

// What the kept picture needs of the surface a paint draws on.
class PictureSurface {
public:
  virtual ~PictureSurface() = default;
  virtual gdi::Size size() const = 0;
  // How many primitives have reached the surface so far.
  virtual std::uint64_t drawn() const = 0;
  // Copies the surface into the kept copy: the rectangles, or all of it when
  // none are given.
  virtual void keep(const std::vector<gdi::Rect>& rects) = 0;
  // Puts the kept copy back over the whole surface; false when none of the
  // surface's size is kept.
  virtual bool restore() = 0;
  // Erases the rectangles to white and lets later drawing reach only them;
  // with none given, erases everything and lets drawing reach everything.
  virtual void clipAndErase(const std::vector<gdi::Rect>& rects) = 0;
  virtual void unclip() = 0;
};

class KeptPicture {
public:
  // Leaves on the surface what a paint of a white surface would: `underlay`
  // (grid and sheet frame), then every entity of `db` in list order. `dc`
  // carries the view mapping. Clears the marks of ended edits as the
  // renderer does.
  void paint(gdi::DeviceContext& dc, PictureSurface& surface, list_db* db, const ViewSettings* vs,
             const std::function<void()>& underlay);
  // The next paint paints everything.
  void forget();

  // What the last paint did, for the tests and the benchmarks.
  struct Last {
    bool whole = false;        // painted everything
    std::size_t areas = 0;     // rectangles painted again
    std::size_t redrawn = 0;   // entities drawn
    std::int64_t pixels = 0;   // pixels painted again
  };
  const Last& last() const { return last_; }

  // Whether repaints use the kept picture at all (on by default); returns
  // the previous setting.
  static bool SetEnabled(bool on);
  static bool Enabled();

private:
  struct Item {
    obj_handle handle;
    gdi::Rect box;       // device pixels the entity may touch; empty when not drawn
    bool marked = false; // drawn marked at the last paint
  };
  // The list's items, the tail first: adds at the head go to the back, and
  // every place stays as it was.
  std::vector<Item> items_;
  // Places by item: sorted, and those added since unsorted.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> sorted_, added_;
  std::vector<std::uint32_t> marked_; // places drawn marked at the last paint
  bool valid_ = false;
  std::uint64_t key_ = 0;
  const list_db* db_ = nullptr;
  obj_handle head_{};
  std::uint64_t lists_ = 0, drawn_ = 0; // the store's counts at the last paint
  Last last_;

  void rebuild(list_db* db, const std::function<gdi::Rect(obj_handle, bool&)>& look);
  template <typename F>
  void placesOf(std::uint64_t handle, F&& f) const;
};
