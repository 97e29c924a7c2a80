#include "editor/document/RoutedTraces.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <tuple>

#include "editor/document/DrawingReader.h"
#include "editor/document/PlotEntityBytes.h"
#include "editor/document/RouterRun.h"
#include "editor/document/WorkFiles.h"
#include "editor/exchange/ExchangeEntities.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

using namespace plotbytes;

namespace {

constexpr std::size_t kRef2 = kRef1 + 4, kRef3 = kRef1 + 8, kRef4 = kRef1 + 12;
// Two readings of one contact differ by the rounding of millimetres held as
// 32-bit floats in the files; a moved element moves by far more.
constexpr double kSamePlace = 5.0; // micrometres

// What the traces were routed for: every contact where it stands and every
// connection between its pins.
struct RoutedBoard {
  struct Contact {
    std::int32_t owner, pin;
    double x, y;
  };
  std::vector<Contact> contacts;
  std::vector<std::array<std::int32_t, 4>> connections;

  static RoutedBoard Of(const list_db* db) {
    RoutedBoard b;
    ForEachItem(db, [&](obj_handle item, std::uint8_t kind) {
      if (kind != kSegment && kind != kPolyline) return;
      const StoredBytes e = StoredBytes::Of(item);
      const std::int32_t role = e.word(kRole);
      if (kind == kSegment && role == kRoleContact)
        b.contacts.push_back({e.word(kOwner), e.word(kRef1), Get<double>(e, 56), Get<double>(e, 64)});
      else if (kind == kPolyline && role == kRoleConnection)
        b.connections.push_back({e.word(kRef1), e.word(kRef2), e.word(kRef3), e.word(kRef4)});
    });
    std::sort(b.contacts.begin(), b.contacts.end(),
              [](const Contact& l, const Contact& r) { return std::tie(l.owner, l.pin) < std::tie(r.owner, r.pin); });
    std::sort(b.connections.begin(), b.connections.end());
    return b;
  }

  bool same(const RoutedBoard& o) const {
    if (connections != o.connections || contacts.size() != o.contacts.size()) return false;
    for (std::size_t i = 0; i < contacts.size(); ++i) {
      const Contact &a = contacts[i], &c = o.contacts[i];
      if (a.owner != c.owner || a.pin != c.pin || std::fabs(a.x - c.x) > kSamePlace ||
          std::fabs(a.y - c.y) > kSamePlace)
        return false;
    }
    return true;
  }
};

std::optional<RoutedBoard> g_routed;
bool g_runUndoable = false;

// The board view of a model whose working drawing was just written.
bool showing_board() {
  if (g_doc.DocumentKind != kDocDrawing || g_doc.ModelView != kViewBoard) return false;
  if (g_doc.ModelRegime != 1 && g_doc.ModelFilesActive != 1) return false;
  std::string name = psys::file_name_of(g_doc.DrawingPath);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name == "untitl.i";
}

bool read_result(list_db* db, const std::string& path) {
  std::FILE* f = psys::open_file(path, "rb");
  if (!f) return false;
  const int r = ReadDrawingFile(f, nullptr, db, kReadResult);
  std::fclose(f);
  if (r != kDrawingRead)
    ShowCoreMessage("The result drawing \"" + path + "\" is damaged: " + DrawingReadProblem());
  return true;
}

// The markers last read into the drawing, copied (see RoutedTracesApart).
struct TracesApart {
  list_db* db = nullptr;
  std::string drawing;  // the DrawingPath they were read for
  std::string firstResult; // S0001.I they came from
  std::int32_t view = 0;
};
TracesApart g_apart;
std::uint64_t g_apartChanges = 0;

void drop_apart() {
  if (!g_apart.db) return;
  vxpl_destroy_db(g_apart.db);
  g_apart = TracesApart{};
  ++g_apartChanges;
}

// Copies the markers among the items added at the head of db since `head`
// was its head.
void keep_apart(const list_db* db, obj_handle head, const std::string& dir) {
  drop_apart();
  std::vector<std::pair<std::string, std::uint8_t>> markers;
  for (obj_handle pair = db->head; !vx_is_null(pair) && !vx_handle_eq(pair, head) &&
                                   vx_type_eq(vx_get_obj_type(pair), db->pair_type);
       pair = vx_get_second_obj(pair)) {
    const obj_handle item = vx_get_first_obj(pair);
    const std::uint8_t kind = vx_type_kind(vx_get_obj_type(item));
    if ((kind == kSegment || kind == kPolyline) && GetHeaderWord(item, kRole) == kRoleMarker)
      markers.emplace_back(CopyEntity(item), kind);
  }
  if (markers.empty()) return;
  g_apart.db = vxpl_create_db();
  if (!g_apart.db) return;
  // Added last first, so that they are walked as the drawing walks them.
  for (auto m = markers.rbegin(); m != markers.rend(); ++m)
    if (!vxpl_add_of_kind(g_apart.db, m->second, m->first.data())) {
      drop_apart();
      return;
    }
  g_apart.drawing = g_doc.DrawingPath;
  g_apart.firstResult = workfiles::WorkFilePath(dir, workfiles::NumberedResultName(1));
  g_apart.view = g_doc.ModelView;
  ++g_apartChanges;
}

} // namespace

LoadedResults LoadRouterResults(list_db* db, const std::string& dir) {
  LoadedResults out;
  if (!db || dir.empty()) return out;
  const std::string here = psys::current_dir();
  // Read as results, never as an element being placed (a view rebuild
  // commits while its placing is still on).
  struct Placing {
    std::int32_t saved = g_ed.PlacingState;
    Placing() { g_ed.PlacingState = 0; }
    ~Placing() { g_ed.PlacingState = saved; }
  } placing;
  const obj_handle head = db->head;
  // Bad.i first, while the drawing holds no other marker: whatever marker
  // the walk then meets is a failed connection.
  const std::string bad = workfiles::WorkFilePath(dir, workfiles::kBadFile);
  if (psys::file_exists(bad) && read_result(db, bad)) {
    ForEachItem(db, [&](obj_handle item, std::uint8_t kind) {
      if (kind != kSegment && kind != kPolyline) return;
      const StoredBytes e = StoredBytes::Of(item);
      if (e.word(kRole) != kRoleMarker || e.word(kOwner) == exchange::kFailedConnectionOwner) return;
      e.put(kOwner, exchange::kFailedConnectionOwner);
      if (kind != kPolyline) return;
      const std::uint32_t n = Get<std::uint32_t>(e, kPolyCount);
      if (n < 2 || e.size < kPolyPoints + 16 * std::size_t{n}) return;
      const std::size_t last = kPolyPoints + 16 * std::size_t{n - 1};
      out.failedEnds.push_back({Get<double>(e, kPolyPoints), Get<double>(e, kPolyPoints + 8), Get<double>(e, last),
                                Get<double>(e, last + 8)});
      ++out.failed;
    });
  }
  for (const std::string& path : workfiles::NumberedResults(dir))
    if (read_result(db, path)) ++out.drawings;
  psys::set_current_dir(here);
  if (db == g_doc.PlotDb) keep_apart(db, head, dir);
  return out;
}

void RecordRoutedBoard(const list_db* db) { g_routed = RoutedBoard::Of(db); }

void DeleteRouterResults(const std::string& dir) {
  g_routed.reset();
  drop_apart();
  if (dir.empty()) return;
  for (const std::string& p : workfiles::NumberedResults(dir)) psys::delete_file(p);
  workfiles::DeleteWorkFile(dir, workfiles::kBadFile);
}

void SetRunUndoable(bool undoable) { g_runUndoable = undoable; }

void TakeBackRunForUndo() {
  if (!g_runUndoable) return;
  g_runUndoable = false;
  DeleteRouterResults(workfiles::DrawingDir());
}

void ShowRoutedTraces(list_db* db) {
  if (!db || !showing_board()) return;
  // What this write does not read in again is not kept apart either.
  drop_apart();
  const std::string dir = workfiles::DrawingDir();
  if (dir.empty()) return;
  if (!psys::file_exists(workfiles::WorkFilePath(dir, workfiles::NumberedResultName(1)))) {
    g_routed.reset();
    drop_apart();
    return;
  }
  // A scheme task's traces belong to the principal scheme, not the board.
  const int task = ReadTaskKind(dir);
  if (task != 0 && task != 2) return;
  const RoutedBoard now = RoutedBoard::Of(db);
  // A drawing without a single contact has nothing the traces could be
  // shown for; once traces were shown, it is a board whose elements all went.
  if (now.contacts.empty() && !g_routed) return;
  if (g_routed && !g_routed->same(now)) {
    DeleteRouterResults(dir);
    const std::string start = g_doc.StartFolder.empty() ? std::string() : psys::resolve_path(g_doc.StartFolder);
    if (workfiles::IsRealFolder(start) && start != psys::resolve_path(dir)) {
      for (const std::string& p : workfiles::NumberedResults(start)) psys::delete_file(p);
      workfiles::DeleteWorkFile(start, "BAD.I");
    }
    ShowCoreMessage("The routed traces no longer match the board and were removed: route the board again.");
    return;
  }
  if (!g_routed) g_routed = now;
  LoadRouterResults(db, dir);
}

list_db* RoutedTracesApart(const list_db* shown) {
  if (!g_apart.db || !g_routed || !shown || shown != g_doc.PlotDb) return nullptr;
  if (g_doc.DrawingPath != g_apart.drawing || g_doc.ModelView != g_apart.view || !showing_board() ||
      !psys::file_exists(g_apart.firstResult))
    return nullptr;
  bool markers = false;
  ForEachItem(shown, [&](obj_handle item, std::uint8_t kind) {
    markers = markers || ((kind == kSegment || kind == kPolyline) && GetHeaderWord(item, kRole) == kRoleMarker);
  });
  return markers ? nullptr : g_apart.db;
}

std::uint64_t RoutedTracesApartChanges() { return g_apartChanges; }

std::string RouteRunReport(const list_db* db, const LoadedResults& r) {
  struct Connection {
    std::int32_t net;
    std::array<std::int32_t, 4> refs;
    double x1, y1, x2, y2;
  };
  std::vector<Connection> all;
  ForEachItem(db, [&](obj_handle item, std::uint8_t kind) {
    if (kind != kPolyline) return;
    const StoredBytes e = StoredBytes::Of(item);
    if (e.word(kRole) != kRoleConnection) return;
    const std::uint32_t n = Get<std::uint32_t>(e, kPolyCount);
    if (n < 2 || e.size < kPolyPoints + 16 * std::size_t{n}) return;
    const std::size_t last = kPolyPoints + 16 * std::size_t{n - 1};
    all.push_back({e.word(kOwner) / 2,
                   {e.word(kRef1), e.word(kRef2), e.word(kRef3), e.word(kRef4)},
                   Get<double>(e, kPolyPoints), Get<double>(e, kPolyPoints + 8), Get<double>(e, last),
                   Get<double>(e, last + 8)});
  });
  const int total = static_cast<int>(all.size());
  const int routed = std::max(0, total - r.failed);
  std::string text = "Routed " + std::to_string(routed) + " of " + std::to_string(total) + " connections on " +
                     std::to_string(r.drawings) + (r.drawings == 1 ? " layer." : " layers.");
  if (r.failed == 0) return text;
  // A failed connection is the task's connection whose ends lie nearest to
  // its own (the router lays ends on its grid).
  std::set<std::int32_t> nets;
  std::vector<std::string> named;
  for (const std::vector<double>& f : r.failedEnds) {
    const Connection* best = nullptr;
    double bestD = 0;
    for (const Connection& c : all) {
      const double d1 = std::hypot(c.x1 - f[0], c.y1 - f[1]) + std::hypot(c.x2 - f[2], c.y2 - f[3]);
      const double d2 = std::hypot(c.x1 - f[2], c.y1 - f[3]) + std::hypot(c.x2 - f[0], c.y2 - f[1]);
      const double d = std::min(d1, d2);
      if (!best || d < bestD) best = &c, bestD = d;
    }
    if (!best || !nets.insert(best->net).second) continue;
    named.push_back("net " + std::to_string(best->net) + " (element " + std::to_string(best->refs[0]) + " pin " +
                    std::to_string(best->refs[1]) + " to element " + std::to_string(best->refs[2]) + " pin " +
                    std::to_string(best->refs[3]) + ")");
  }
  text += "\nNot routed: " + std::to_string(r.failed) + (r.failed == 1 ? " connection" : " connections");
  if (!named.empty()) {
    text += " of ";
    for (std::size_t i = 0; i < named.size(); ++i) text += (i ? ", " : "") + named[i];
  }
  return text + ".";
}
