#include "editor/document/RoutedTraces.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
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
  int view = kViewBoard; // the view the traces were routed in

  static RoutedBoard Of(const list_db* db, int view) {
    RoutedBoard b;
    b.view = view;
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

// The view of a model whose working drawing was just written, or 0. After a
// run in the principal scheme the working drawing is Rispr.i.
int shown_view() {
  if (g_doc.DocumentKind != kDocDrawing) return 0;
  if (g_doc.ModelView != kViewBoard && g_doc.ModelView != kViewScheme) return 0;
  if (g_doc.ModelRegime != 1 && g_doc.ModelFilesActive != 1) return 0;
  std::string name = psys::file_name_of(g_doc.DrawingPath);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (name == "untitl.i" || (g_doc.ModelView == kViewScheme && name == "rispr.i")) return g_doc.ModelView;
  return 0;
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

// The view the results in `dir` were routed in, as their view file says;
// 0 without one (a model saved before the view was kept with its results).
int recorded_view(const std::string& dir) {
  std::string bytes;
  if (!psys::read_file(workfiles::WorkFilePath(dir, workfiles::kRoutedViewFile), bytes) || bytes.empty()) return 0;
  if (bytes[0] == 'M') return kViewBoard;
  if (bytes[0] == 'S') return kViewScheme;
  return 0;
}

// Keeps the view beside the results, so that the model's files carry it
// through Save as and Open; without it they would go with their task.
void record_view(const std::string& dir, int view) {
  if (dir.empty() || (view != kViewBoard && view != kViewScheme)) return;
  const std::string path = workfiles::WorkFilePath(dir, workfiles::kRoutedViewFile);
  if (psys::write_file(path, view == kViewBoard ? "M" : "S")) return;
  ShowCoreMessage("The view the traces were routed in cannot be recorded in \"" + path +
                  "\": a saved copy of the model gives them to the view of their task.");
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
    // The walk meets the newest first: the router's order is the file's.
    std::reverse(out.failedEnds.begin(), out.failedEnds.end());
  }
  for (const std::string& path : workfiles::NumberedResults(dir))
    if (read_result(db, path)) ++out.drawings;
  psys::set_current_dir(here);
  if (db == g_doc.PlotDb) keep_apart(db, head, dir);
  return out;
}

void RecordRoutedBoard(const list_db* db) {
  g_routed = RoutedBoard::Of(db, g_doc.ModelView);
  record_view(workfiles::DrawingDir(), g_doc.ModelView);
}

int RoutedResultsView(const std::string& dir) {
  if (dir.empty() || !psys::file_exists(workfiles::WorkFilePath(dir, workfiles::NumberedResultName(1)))) return 0;
  return g_routed ? g_routed->view : recorded_view(dir);
}

void DeleteRouterResults(const std::string& dir) {
  g_routed.reset();
  drop_apart();
  if (dir.empty()) return;
  for (const std::string& p : workfiles::NumberedResults(dir)) psys::delete_file(p);
  workfiles::DeleteWorkFile(dir, workfiles::kBadFile);
  workfiles::DeleteWorkFile(dir, workfiles::kRoutedViewFile);
}

void SetRunUndoable(bool undoable) { g_runUndoable = undoable; }

void TakeBackRunForUndo() {
  if (!g_runUndoable) return;
  g_runUndoable = false;
  DeleteRouterResults(workfiles::DrawingDir());
}

void ShowRoutedTraces(list_db* db) {
  const int view = db ? shown_view() : 0;
  if (view == 0) return;
  // What this write does not read in again is not kept apart either.
  drop_apart();
  const std::string dir = workfiles::DrawingDir();
  if (dir.empty()) return;
  if (!psys::file_exists(workfiles::WorkFilePath(dir, workfiles::NumberedResultName(1)))) {
    g_routed.reset();
    return;
  }
  // The traces belong to the view they were routed in; the other view has
  // its elements elsewhere and leaves them alone. Results found without a
  // run (a model opened, an Undo) go to the view recorded beside them; a
  // model saved before the view was recorded gives them to their task: a
  // board task's to the board, a scheme task's to the view they are found
  // in, which is then recorded.
  int owner = view;
  const int recorded = g_routed ? g_routed->view : recorded_view(dir);
  if (recorded != 0) owner = recorded;
  else if (const int task = ReadTaskKind(dir); task == 0 || task == 2) owner = kViewBoard;
  if (view != owner) return;
  const RoutedBoard now = RoutedBoard::Of(db, view);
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
    ShowCoreMessage(view == kViewBoard
                        ? "The routed traces no longer match the board and were removed: route the board again."
                        : "The routed traces no longer match the scheme and were removed: route the scheme again.");
    return;
  }
  if (!g_routed) {
    g_routed = now;
    if (recorded == 0) record_view(dir, view);
  }
  LoadRouterResults(db, dir);
}

list_db* RoutedTracesApart(const list_db* shown) {
  if (!g_apart.db || !g_routed || !shown || shown != g_doc.PlotDb) return nullptr;
  if (g_doc.DrawingPath != g_apart.drawing || g_doc.ModelView != g_apart.view || shown_view() == 0 ||
      !psys::file_exists(g_apart.firstResult))
    return nullptr;
  bool markers = false;
  ForEachItem(shown, [&](obj_handle item, std::uint8_t kind) {
    markers = markers || ((kind == kSegment || kind == kPolyline) && GetHeaderWord(item, kRole) == kRoleMarker);
  });
  return markers ? nullptr : g_apart.db;
}

std::uint64_t RoutedTracesApartChanges() { return g_apartChanges; }

namespace {

// A reason the router's log gives for failed connections: the pins it
// names (one or two points, in micrometres) and the words for the message.
struct LogReason {
  std::vector<cpoint> pins;
  std::string text;
  int net = 0; // the router's net the line names, 0 when none
};

// "Net N" at the start of a log line, or "net N" after `at`: N, else 0.
int log_net(std::string_view line, std::string_view word) {
  const std::size_t at = line.find(word);
  if (at == std::string_view::npos) return 0;
  std::string_view rest = line.substr(at + word.size());
  long long n = 0;
  std::size_t digits = 0;
  while (digits < rest.size() && digits < 6 && rest[digits] >= '0' && rest[digits] <= '9')
    n = n * 10 + (rest[digits++] - '0');
  return digits > 0 ? static_cast<int>(n) : 0;
}

// The nets of the task the router routed, each as its pins (micrometres),
// numbered from 1 in the task's order as the router numbers them. Reading
// stops at the end block or at anything that does not read.
std::vector<std::vector<cpoint>> task_nets(std::string_view task) {
  std::vector<std::vector<cpoint>> nets;
  std::vector<std::string_view> lines;
  while (!task.empty()) {
    const std::size_t end = task.find('\n');
    std::string_view l = task.substr(0, end);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back(l);
    task.remove_prefix(end == std::string_view::npos ? task.size() : end + 1);
  }
  for (std::size_t r = 1; r < lines.size();) {
    long long m = 0;
    if (!psys::read_fortran_i(lines[r].substr(0, std::min<std::size_t>(8, lines[r].size())), m) || m <= 1 ||
        m > 500)
      break;
    const std::size_t valueLines = static_cast<std::size_t>((m + 9) / 10);
    if (r + valueLines >= lines.size()) break;
    std::vector<double> v;
    for (long long k = 0; k < m; ++k) {
      const std::string_view l = lines[r + 1 + static_cast<std::size_t>(k / 10)];
      const std::size_t at = static_cast<std::size_t>(k % 10) * 8;
      double x = 0.0;
      if (at >= l.size() || !psys::read_fortran_f(l.substr(at, 8), 2, x)) return nets;
      v.push_back(x * 1000.0);
    }
    std::vector<cpoint> pins;
    for (std::size_t k = 0; k + 2 < v.size(); k += 2) pins.push_back({v[k], v[k + 1]});
    nets.push_back(std::move(pins));
    r += 1 + valueLines;
  }
  return nets;
}

// Millimetres as the log writes them, "12.34", to micrometres.
bool log_number(std::string_view s, double& um) {
  double v = 0;
  if (!psys::parse_double(std::string(s), v) || !std::isfinite(v)) return false;
  um = v * 1000.0;
  return true;
}

// "(x, y)" at the start of `s`; `s` is left after it.
bool log_point(std::string_view& s, cpoint& p) {
  if (s.empty() || s.front() != '(') return false;
  const std::size_t comma = s.find(", "), close = s.find(')');
  if (comma == std::string_view::npos || close == std::string_view::npos || comma > close) return false;
  if (!log_number(s.substr(1, comma - 1), p.x) || !log_number(s.substr(comma + 2, close - comma - 2), p.y))
    return false;
  s.remove_prefix(close + 1);
  return true;
}

// The log's lines that name failed connections, and the lines that speak of
// several at once (kept whole for the end of the message).
void read_router_log(std::string_view log, std::vector<LogReason>& reasons, std::vector<std::string>& notes) {
  constexpr std::string_view kPinAt = ": the pin at ", kOutside = " lies outside the board ",
                             kFail = "; its connections fail.", kBeyond = " beyond the wave's reach",
                             kNamed = " cells (net ", kFrom = ", from ", kTo = " to ",
                             kTraceFrom = ": the trace from ", kShares = " shares cell (";
  while (!log.empty()) {
    const std::size_t end = log.find('\n');
    std::string_view line = log.substr(0, end);
    log.remove_prefix(end == std::string_view::npos ? log.size() : end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    // "Net N: the pin at (x, y) lies outside the board (0, 0) - (X, Y); its connections fail."
    if (line.rfind("Net ", 0) == 0 && line.find(kPinAt) != std::string_view::npos) {
      std::string_view rest = line.substr(line.find(kPinAt) + kPinAt.size());
      cpoint pin{};
      if (!log_point(rest, pin) || rest.rfind(kOutside, 0) != 0) continue;
      std::string_view board = rest.substr(kOutside.size());
      if (board.size() > kFail.size() && board.substr(board.size() - kFail.size()) == kFail)
        board.remove_suffix(kFail.size());
      const std::string_view said = line.substr(line.find(kPinAt) + 2);
      const std::size_t cut = said.find(kOutside) + kOutside.size() + board.size();
      reasons.push_back({{pin}, std::string(said.substr(0, cut)), log_net(line, "Net ")});
      continue;
    }
    // "Net N: the trace from (x, y) to (x, y) shares cell (i, j) with a
    // trace of net M; it is not counted as routed."
    if (line.rfind("Net ", 0) == 0 && line.find(kTraceFrom) != std::string_view::npos &&
        line.find(kShares) != std::string_view::npos) {
      std::string_view rest = line.substr(line.find(kTraceFrom) + kTraceFrom.size());
      cpoint a{}, b{};
      if (!log_point(rest, a) || rest.rfind(kTo, 0) != 0) continue;
      rest.remove_prefix(kTo.size());
      if (!log_point(rest, b) || rest.rfind(kShares, 0) != 0) continue;
      rest.remove_prefix(1);
      const std::size_t stop = rest.find(';');
      reasons.push_back({{a, b}, "its trace " + std::string(rest.substr(0, stop)) + ", so it is not counted as routed",
                         log_net(line, "Net ")});
      continue;
    }
    // "K connections lie beyond the wave's reach ...; the longest spans S
    // cells (net N, from (x, y) to (x, y)). ..."
    if (line.find(kBeyond) != std::string_view::npos) {
      notes.emplace_back(line);
      const std::size_t named = line.find(kNamed);
      if (named == std::string_view::npos) continue;
      std::string_view rest = line.substr(named + kNamed.size());
      const std::size_t from = rest.find(kFrom);
      if (from == std::string_view::npos) continue;
      rest.remove_prefix(from + kFrom.size());
      cpoint a{}, b{};
      if (!log_point(rest, a) || rest.rfind(kTo, 0) != 0) continue;
      rest.remove_prefix(kTo.size());
      if (!log_point(rest, b)) continue;
      reasons.push_back({{a, b}, "it lies beyond the wave's reach", log_net(line, kNamed)});
    }
  }
}

} // namespace

std::string RouteRunReport(const list_db* db, const LoadedResults& r, std::string_view routerLog,
                           const std::vector<std::string>& designators, std::string_view routerTask) {
  struct Connection {
    std::int32_t net;
    std::array<std::int32_t, 4> refs;
    double x1, y1, x2, y2;
  };
  struct Pin {
    std::int32_t element, pin;
    double x, y;
  };
  std::vector<Connection> all;
  std::vector<Pin> pins;
  ForEachItem(db, [&](obj_handle item, std::uint8_t kind) {
    if (kind != kPolyline && kind != kSegment) return;
    const StoredBytes e = StoredBytes::Of(item);
    if (kind == kSegment) {
      // Element markers (pin 0) stand on pin 1 and name no pin.
      if (e.word(kRole) == kRoleContact && e.word(kRef1) > 0)
        pins.push_back({e.word(kOwner), e.word(kRef1), Get<double>(e, 56), Get<double>(e, 64)});
      return;
    }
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
  text += "\nNot routed: " + std::to_string(r.failed) + (r.failed == 1 ? " connection." : " connections.");

  std::vector<LogReason> reasons;
  std::vector<std::string> notes;
  read_router_log(routerLog, reasons, notes);
  const std::vector<std::vector<cpoint>> routerNets = task_nets(routerTask);
  // The router writes its ends in millimetres of two decimals (the task's)
  // or of 32-bit floats (its drawings): the same pin within a few
  // micrometres.
  constexpr double kSamePin = 20.0;
  auto at = [](double x, double y, const cpoint& p) {
    return std::fabs(x - p.x) <= kSamePin && std::fabs(y - p.y) <= kSamePin;
  };
  auto element = [&](std::int32_t k) {
    if (k >= 1 && static_cast<std::size_t>(k) <= designators.size() && !designators[k - 1].empty())
      return designators[k - 1];
    return "element " + std::to_string(k);
  };
  auto pin_name = [&](double x, double y, std::int32_t element0, std::int32_t pin0) {
    for (const Pin& p : pins)
      if (at(x, y, {p.x, p.y})) return element(p.element) + " pin " + std::to_string(p.pin);
    return element(element0) + " pin " + std::to_string(pin0);
  };

  constexpr std::size_t kShown = 10;
  std::size_t shown = 0;
  for (const std::vector<double>& f : r.failedEnds) {
    if (f.size() < 4) continue;
    if (shown == kShown) break;
    ++shown;
    // The connection of the drawing whose ends lie nearest to the failed one's
    // gives the net (the router lays ends on its grid).
    const Connection* best = nullptr;
    bool reversed = false;
    double bestD = 0;
    for (const Connection& c : all) {
      const double d1 = std::hypot(c.x1 - f[0], c.y1 - f[1]) + std::hypot(c.x2 - f[2], c.y2 - f[3]);
      const double d2 = std::hypot(c.x1 - f[2], c.y1 - f[3]) + std::hypot(c.x2 - f[0], c.y2 - f[1]);
      if (!best || std::min(d1, d2) < bestD) best = &c, bestD = std::min(d1, d2), reversed = d2 < d1;
    }
    // The log's reason for this connection, and the router's net: its log
    // names it, else its task holds both pins in one net. The drawn
    // connection nearest to the ends may be another net's where drawn nets
    // share a pin (the router joins them) or merely lie close.
    const LogReason* reason = nullptr;
    for (const LogReason& g : reasons) {
      const bool named = g.pins.size() == 1
                             ? at(f[0], f[1], g.pins[0]) || at(f[2], f[3], g.pins[0])
                             : (at(f[0], f[1], g.pins[0]) && at(f[2], f[3], g.pins[1])) ||
                                   (at(f[2], f[3], g.pins[0]) && at(f[0], f[1], g.pins[1]));
      if (named) {
        reason = &g;
        break;
      }
    }
    int net = reason ? reason->net : 0;
    for (std::size_t k = 0; net == 0 && k < routerNets.size(); ++k) {
      bool a = false, b = false;
      for (const cpoint& p : routerNets[k]) a = a || at(f[0], f[1], p), b = b || at(f[2], f[3], p);
      if (a && b) net = static_cast<int>(k) + 1;
    }
    if (net == 0 && best) net = best->net;
    std::string line = net > 0 ? "Net " + std::to_string(net) + ", " : std::string();
    if (best) {
      const std::array<std::int32_t, 4>& e = best->refs;
      line += pin_name(f[0], f[1], reversed ? e[2] : e[0], reversed ? e[3] : e[1]) + " to " +
              pin_name(f[2], f[3], reversed ? e[0] : e[2], reversed ? e[1] : e[3]);
    } else {
      line += "from (" + psys::format_fixed(f[0] / 1000.0, 0, 2) + ", " + psys::format_fixed(f[1] / 1000.0, 0, 2) +
              ") to (" + psys::format_fixed(f[2] / 1000.0, 0, 2) + ", " + psys::format_fixed(f[3] / 1000.0, 0, 2) + ")";
    }
    const std::string why = reason ? reason->text : "no free way was found";
    text += "\n" + line + ": " + why + ".";
  }
  const int more = r.failed - static_cast<int>(shown);
  if (more > 0) text += "\nAnd " + std::to_string(more) + " more.";
  for (const std::string& n : notes) text += "\n" + n;
  return text;
}
