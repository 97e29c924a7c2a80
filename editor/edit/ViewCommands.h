// The view commands as state changes: the whole-sheet view, the zoom
// counters, the zoom window, the scroll steps and View > All. The main
// window's handlers call these and then move the scroll bars, confine the
// cursor and repaint.
#pragma once

#include <cstdint>

#include "geometry/lumet.h"

struct list_db;
namespace gdi {
class DeviceContext;
}

// Scroll codes of a scroll bar's event.
enum ScrollCode : int {
  kScrollLineUp = 0,
  kScrollLineDown = 1,
  kScrollPageUp = 2,
  kScrollPageDown = 3,
  kScrollPosition = 4,
  kScrollTrack = 5,
  kScrollTop = 6,
  kScrollBottom = 7,
  kScrollEnd = 8,
};

inline constexpr int kScrollMin = 0;
inline constexpr int kScrollMax = 50;

// A running connection command waits in ConnectionStateSaved.
void ParkConnection();

// View > Zoom in: the zoom window armed (the cursor confinement is the caller's).
void ArmZoomWindow();
// View > Original: scroll positions, zoom flags and counters back, and the
// whole sheet of the document kind as the view.
void ShowWholeSheet();
// View > Zoom - and Zoom +: one more count, unless the extent shown cannot
// grow (shrink) any further; true when the count changed.
bool ZoomOut();
bool ZoomIn();

// One scroll step of k steps (negative: left or up) by the document kind
// and the view shown.
void ScrollView(bool horizontal, int k);
// The scroll event handlers: `position` is the delivered position, which the
// handler may rewrite (the thumb jumps to the other end at an end of scroll
// that found it at one end). True when the view changed and wants a repaint.
bool ScrollHorizontal(int code, int& position, int min = kScrollMin, int max = kScrollMax);
bool ScrollVertical(int code, int& position, int min = kScrollMin, int max = kScrollMax);

// View > All: the zoom window becomes the extents of every live entity. With
// no live entity (or no database) nothing changes and false is returned. A
// flat extent is widened to at least 1 micrometre on each axis.
bool ShowAllEntities(list_db* db, gdi::DeviceContext& dc);
