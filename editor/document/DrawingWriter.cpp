#include "editor/document/DrawingWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "companions/stebbon/stebbon.h"
#include "editor/document/CompanionBinding.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "editor/document/PlotEntityBytes.h"
#include "editor/document/RoutedTraces.h"
#include "editor/document/WorkFiles.h"
#include "geometry/lumet.h"
#include "platform/sys/sys.h"

using namespace plotbytes;

namespace {

constexpr double kRadToDeg = 180.0 / M_PI;
constexpr size_t kMaxDrawingName = 256; // what the drawing-file library reads of a name

// Without the shell's measure: a character cell of the font's height (an em
// height is 0.8 of the cell), descent 0.2 of the cell, every character as
// wide as the font's width or else half the cell.
bool fixed_text_measure(const void* fontDesc, std::string_view text, double* width, double* descent) {
  std::int32_t h = 0, w = 0;
  std::memcpy(&h, fontDesc, 4);
  std::memcpy(&w, static_cast<const char*>(fontDesc) + 4, 4);
  // As reals: the lowest height or width has no negation in 32 bits.
  double cell = h > 0 ? h : h < 0 ? -static_cast<double>(h) / 0.8 : 16.0;
  double ch = w != 0 ? std::fabs(static_cast<double>(w)) : cell / 2;
  *width = ch * static_cast<double>(text.size());
  *descent = 0.2 * cell;
  return true;
}

TextMeasureFn g_measure = fixed_text_measure;
MarkerWriting g_markers = MarkerWriting::kPurge;

struct Target {
  const char* drawing;
  const char* companion; // null: none
};
const Target kTargets[] = {
    {nullptr, nullptr}, {"Ris.i", "Ris.ppb"}, {"Ris_m.i", "Ris_m.ppb"}, {"Ris2.i", nullptr}, {"Rispr.i", "Rispr.ppb"}};

// First number of the routing task file, read as an integer into the first
// routing parameter; left as it was when the file cannot be read.
void read_route_task_kind(const std::string& dir) {
  std::string text;
  if (!psys::read_file(workfiles::WorkFilePath(dir, "Veskd8.dat"), text)) return;
  std::string first = text.substr(0, text.find_first_of("\r\n"));
  g_doc.RouteParams[0] = static_cast<float>(std::trunc(psys::leading_number(first)));
}

std::string with_extension(const std::string& path, const char* ext) {
  std::string name = psys::file_name_of(path);
  size_t dot = name.rfind('.');
  std::string base = dot == std::string::npos ? path : path.substr(0, path.size() - (name.size() - dot));
  return base + ext;
}

} // namespace

namespace {

class Writer {
public:
  Writer(const CompanionCalls& calls, std::int32_t mode, bool bloc, bool board, workfiles::FileReplacement* companion)
      : calls_(calls), mode_(mode), bloc_(bloc), board_(board), companion_(companion) {
    if (bloc_) {
      baseX_ = g_ed.CurrentPoint.x;
      baseY_ = g_ed.CurrentPoint.y;
    }
  }

  bool failed() const { return failed_; }
  bool companionWritten() const { return companionWritten_; }

  // Entities taken while the store is still being filled must stay as they
  // are: one the write would change sets `spoiled`, and what follows it is
  // not written.
  void keepStore(bool* spoiled) { spoiled_ = spoiled; }

  void entity(obj_handle item, std::uint8_t kind) {
    if (spoiled_ && *spoiled_) return;
    switch (kind) {
    case kSegment: onSegment(item); break;
    case kPolyline: onPolyline(item); break;
    case kCircle:
    case kArc:
    case kEllipse:
    case kEllArc: onCurve(item, kind); break;
    case kText: onText(item); break;
    default: break; // pairs, deleted entities and unknown kinds
    }
  }

private:
  float mmX(double x) const { return mm(x - baseX_); }
  float mmY(double y) const { return mm(y - baseY_); }
  // The file holds reals of 32 bits: a coordinate beyond them is written at
  // the end of their range, so the file never holds an infinity.
  static float mm(double v) {
    const double m = v * 0.001;
    if (std::isnan(m)) return 0.0f;
    return static_cast<float>(std::clamp(m, -double(FLT_MAX), double(FLT_MAX)));
  }

  // Hands `count` points to the drawing library; n is the number of the
  // item's points still to come (these included), `count` by default.
  void emit(const float* x, const float* y, int count, std::int16_t kind, std::int32_t pen, std::int32_t ltype,
            double width, std::int16_t n = -1) {
    if (failed_ || count <= 0) return;
    if (n < 0) n = static_cast<std::int16_t>(count);
    if (calls_.perev(x, y, n, kind, static_cast<std::int16_t>(pen), static_cast<std::int16_t>(ltype), mm(width)) != 0)
      failed_ = true;
  }
  template <std::size_t N>
  void emit(const float (&x)[N], const float (&y)[N], std::int16_t kind, std::int32_t pen, std::int32_t ltype,
            double width) {
    emit(x, y, static_cast<int>(N), kind, pen, ltype, width);
  }

  // Entities are read in place; nothing else calls the store while one is
  // looked at, and only header words of that entity are written.
  static StoredBytes view(obj_handle item) { return StoredBytes::Of(item); }

  bool skipUnpicked(std::string_view e) const { return bloc_ && Get<std::int32_t>(e, kMark) == 1; }
  void setMark(const StoredBytes& e) const {
    if (g_ed.CopyKind == 2) return;
    if (spoiled_ && Get<std::int32_t>(e, kMark) != 1) *spoiled_ = true;
    else e.put(kMark, 1);
  }
  // Temporary markers go as they are met; a Save as leaves them in the
  // document, and a draft takes them as drawing (true: not written here).
  bool dropMarker(obj_handle item, std::string_view e) const {
    if (Get<std::int32_t>(e, kRole) != kRoleMarker) return false;
    if (g_markers == MarkerWriting::kWriteAsDrawing && mode_ == kWriteWorking) return false;
    if (g_markers != MarkerWriting::kPurge) return true;
    if (spoiled_) {
      *spoiled_ = true;
      return true;
    }
    MarkDeleted(item);
    --g_doc.EntityCount;
    return true;
  }

  void onSegment(obj_handle item) {
    const StoredBytes e = view(item);
    std::int32_t role = Get<std::int32_t>(e, kRole), ref1 = Get<std::int32_t>(e, kRef1);
    if (role == kRoleContact && mode_ == kWriteRispr) return;
    if (skipUnpicked(e)) return;
    if (bloc_ && role == kRoleContact && ref1 == 0 && markerWritten_) return;
    // A copy series keeps its source picked from one copy to the next,
    // segments (an element's pins) included.
    setMark(e);
    if (dropMarker(item, e)) return;
    double x1 = Get<double>(e, 56), y1 = Get<double>(e, 64), x2 = Get<double>(e, 72), y2 = Get<double>(e, 80);
    std::int32_t pen = Get<std::int32_t>(e, kPen) & 0xFFFF, lt = Get<std::int32_t>(e, kLineType) & 0xFFFF;
    double width = Get<double>(e, kWidth);
    if (role == kRoleContact) {
      const float x[] = {mmX(x1)}, y[] = {mmY(y1)};
      if (ref1 != 0 && bloc_ && !markerWritten_) emit(x, y, 77, pen, 1, width);
      emit(x, y, ref1 == 0 ? 77 : 100, pen, 1, width);
      markerWritten_ = true;
      return;
    }
    const float x[] = {mmX(x1), mmX(x2)}, y[] = {mmY(y1), mmY(y2)};
    emit(x, y, 0, pen, lt, width);
  }

  void onPolyline(obj_handle item) {
    const StoredBytes e = view(item);
    std::int32_t role = Get<std::int32_t>(e, kRole);
    if (role == kRoleConnection && mode_ != kWriteWorking) return;
    if (skipUnpicked(e)) return;
    setMark(e);
    if (dropMarker(item, e)) return;
    bool closed = Get<std::uint32_t>(e, kPolyClosed) == 1;
    if (board_ && role != kRoleDesignator && (!closed || mode_ == kWriteRis2)) return;
    std::uint32_t n = Get<std::uint32_t>(e, kPolyCount);
    size_t room = e.size > kPolyPoints ? (e.size - kPolyPoints) / 16 : 0;
    if (n > room) n = static_cast<std::uint32_t>(room);
    std::int32_t pen = Get<std::int32_t>(e, kPen) & 0xFFFF, lt = Get<std::int32_t>(e, kLineType) & 0xFFFF;
    double width = Get<double>(e, kWidth);
    float x[kStebbonChunk], y[kStebbonChunk];
    int gathered = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      x[gathered] = mmX(Get<double>(e, kPolyPoints + 16 * size_t{i}));
      y[gathered] = mmY(Get<double>(e, kPolyPoints + 16 * size_t{i} + 8));
      ++gathered;
      std::uint32_t toWrite = n - i + static_cast<std::uint32_t>(gathered) - 1; // these included
      bool last = i + 1 == n;
      if (gathered == kStebbonChunk || last) {
        emit(x, y, gathered, 0, last && closed ? pen + 10 : pen, lt, width,
             static_cast<std::int16_t>(std::min<std::uint32_t>(toWrite, 32767)));
        gathered = 0;
      }
    }
  }

  void onCurve(obj_handle item, std::uint8_t kind) {
    const StoredBytes e = view(item);
    if (skipUnpicked(e)) return;
    if (board_ && Get<std::int32_t>(e, kRole) != kRoleDesignator) return;
    setMark(e);
    std::int32_t pen = Get<std::int32_t>(e, kPen) & 0xFFFF, lt = Get<std::int32_t>(e, kLineType) & 0xFFFF;
    double width = Get<double>(e, kWidth);
    if (kind == kCircle || kind == kArc) {
      double cx = Get<double>(e, 64), cy = Get<double>(e, 72), r = Get<double>(e, 80);
      if (kind == kCircle) {
        const float x[] = {mm(r), 0.0f, mmX(cx)}, y[] = {0.0f, mm(r), mmY(cy)};
        emit(x, y, 1, pen, lt, width);
        return;
      }
      double s = Get<double>(e, 88) * kRadToDeg, en = Get<double>(e, 96) * kRadToDeg;
      if (s > en) {
        std::swap(s, en);
        r = -r;
      }
      const float x[] = {static_cast<float>(s), mm(r), 0.0f, mmX(cx)};
      const float y[] = {static_cast<float>(en), 0.0f, mm(r), mmY(cy)};
      emit(x, y, 2, pen, lt, width);
      return;
    }
    double cx = Get<double>(e, 56), cy = Get<double>(e, 64), sn = Get<double>(e, 72), cs = Get<double>(e, 80);
    double a = Get<double>(e, 88), b = Get<double>(e, 96);
    float t0 = 0.0f, t1 = 360.0f;
    if (kind == kEllArc) {
      t0 = static_cast<float>(Get<double>(e, 104) * kRadToDeg);
      t1 = static_cast<float>(Get<double>(e, 112) * kRadToDeg);
    }
    const float x[] = {mm(a), static_cast<float>(cs), mmX(cx), t0};
    const float y[] = {static_cast<float>(sn), mm(b), mmY(cy), t1};
    emit(x, y, kind == kEllArc ? 16 : 6, pen, lt, width);
  }

  void onText(obj_handle item) {
    const StoredBytes v = view(item);
    std::int32_t role = Get<std::int32_t>(v, kRole);
    if (skipUnpicked(v)) return;
    if (board_ && (role != kRoleDesignator || mode_ == kWriteRis2 ||
                   (mode_ == kWriteRis && g_doc.ModelView == kViewBoard)))
      return;
    setMark(v);
    // A copy kept from one text to the next: the companion keeps the header
    // as the writer leaves it, with the origin and height made millimetres.
    std::string& e = e_;
    e.assign(v.data, v.size);
    std::uint32_t len = Get<std::uint32_t>(e, kTextLen);
    if (e.size() < kTextChars + 4) return;
    if (len > e.size() - kTextChars - 4) len = static_cast<std::uint32_t>(e.size() - kTextChars - 4);
    Put<std::uint32_t>(e, kTextLen, len);
    const ::text* t = reinterpret_cast<const ::text*>(e.data() + kTextRecord);

    double width = 0.0, descent = 0.0;
    std::string_view chars(e.data() + kTextChars, len);
    if (!g_measure(e.data() + kTextFont, chars, &width, &descent))
      fixed_text_measure(e.data() + kTextFont, chars, &width, &descent);
    alignas(8) unsigned char boxBuf[8 + 5 * 16] = {};
    ::polyline* box = reinterpret_cast<::polyline*>(boxBuf);
    ko_get_text_dimsa(box, width, descent, t);
    float x[5], y[5];
    for (int i = 0; i < 5; ++i) {
      const cpoint& p = box->p[mode_ == kWriteWorking || mode_ == kWriteRispr ? i : 0];
      x[i] = mmX(p.x);
      y[i] = mmY(p.y);
    }
    emit(x, y, Get<std::int32_t>(e, kOwnerIndex) == 1 ? 15 : 14, 0, 2, Get<double>(e, kWidth));

    if (!companion_) return;
    const double origin[2] = {(t->origin.x - baseX_) * 0.001, (t->origin.y - baseY_) * 0.001};
    const double height = t->height * 0.001;
    e.resize(kTextRecord + kTextRecordFixed + len);
    std::memcpy(e.data() + kTextRecord, origin, sizeof origin);
    std::memcpy(e.data() + kTextRecord + 40, &height, sizeof height);
    companion_->write(std::string_view(reinterpret_cast<const char*>(&len), 4));
    companion_->write(e);
    companionWritten_ = true;
  }

  const CompanionCalls& calls_;
  std::int32_t mode_;
  bool bloc_, board_;
  workfiles::FileReplacement* companion_; // takes the old companion's place once the drawing is complete
  double baseX_ = 0.0, baseY_ = 0.0;
  bool markerWritten_ = false;
  bool failed_ = false;
  bool companionWritten_ = false;
  std::string e_;
  bool* spoiled_ = nullptr;
};

// Every compaction reverses the list, so after an odd number of them the
// walk meets the entities from the highest number down; the file must still
// hold entity k at place k.
void write_in_number_order(list_db* db, Writer& w) {
  struct Item {
    std::int32_t number;
    obj_handle handle;
    std::uint8_t kind;
  };
  std::vector<Item> items;
  plotbytes::ForEachItem(db, [&](obj_handle item, std::uint8_t kind) {
    if (kind == kDeleted || kind == 3 || kind > kEllArc) return; // nothing to write
    items.push_back({GetHeaderWord(item, kNumber), item, kind});
  });
  auto by_number = [](const Item& a, const Item& b) { return a.number < b.number; };
  if (!std::is_sorted(items.begin(), items.end(), by_number)) {
    std::reverse(items.begin(), items.end());
    std::stable_sort(items.begin(), items.end(), by_number);
  }
  for (const Item& i : items) w.entity(i.handle, i.kind);
}

} // namespace

MarkerWritingScope::MarkerWritingScope(MarkerWriting how) : previous_(g_markers) { g_markers = how; }
MarkerWritingScope::~MarkerWritingScope() { g_markers = previous_; }

TextMeasureFn SetTextMeasure(TextMeasureFn fn) {
  TextMeasureFn old = g_measure;
  g_measure = fn ? fn : fixed_text_measure;
  return old;
}

namespace {

// The drawing library's calls, bound at start-up; without the shell, here.
// False, with the message, when the library lacks one.
bool bind_drawing_calls(std::string& message) {
  CompanionCalls& c = g_companions;
  if (c.naqpr && c.perev && c.crinpf && c.konblk) return true;
  return BindRequired(StebbonExportTable(),
                      {{5, reinterpret_cast<void**>(&c.naqpr)}, {7, reinterpret_cast<void**>(&c.perev)},
                       {3, reinterpret_cast<void**>(&c.crinpf)}, {4, reinterpret_cast<void**>(&c.konblk)}},
                      message);
}

// The companion of a working drawing or bloc; empty for other names.
std::string working_companion(const std::string& drawing) {
  std::string ext = psys::lower_extension(drawing);
  return ext == ".i" || ext == ".b" ? with_extension(drawing, ".ppb") : std::string();
}

// A temporary beside `target` for the drawing library to write into, with
// the mode and owner of the file it replaces (`st`, null for a new file),
// as the library keeps them; `name` is its name for the library. False,
// nothing left behind, when none can be made or the library cannot name it.
bool temp_for_library(const std::string& target, const struct stat* st, std::string& temp, std::string& name) {
  bool ok = false;
  const int fd = workfiles::CreateTempBeside(target, st, temp, ok);
  if (fd < 0) return false;
  if (st && ::geteuid() == 0) ok = ::fchown(fd, st->st_uid, st->st_gid) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok || !psys::system_path(temp, name) || name.size() > kMaxDrawingName) {
    ::unlink(temp.c_str());
    temp.clear();
    return false;
  }
  return true;
}

// A temporary beside the drawing for the drawing library to write into, so
// that the drawing takes its place only together with its texts. `target`
// is the file it replaces (through a link, the file the link names, as the
// library itself would), `name` the temporary's name for the library.
// False, nothing made, when the drawing is no plain file the user may write
// or no new file can be made beside it: the library then writes the
// drawing itself, refusing what it refuses.
bool make_drawing_temp(const std::string& drawing, std::string& target, std::string& temp, std::string& name) {
  target = psys::native_path(drawing);
  if (target.empty()) return false;
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0)) return false;
  if (exists) {
    if (char* real = ::realpath(target.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  return temp_for_library(target, exists ? &st : nullptr, temp, name);
}

std::string texts_refused(const std::string& companion, const std::string& drawing) {
  return "The texts file \"" + companion + "\" cannot be replaced, so the drawing \"" + drawing +
         "\" was not written either: both keep their old content.";
}

std::string texts_failed(const std::string& companion, const std::string& drawing) {
  return "The texts file \"" + companion + "\" could not be written completely, so the drawing \"" + drawing +
         "\" was not replaced either: both keep their old content.";
}

} // namespace

// The working drawing written while its entities come: the drawing library
// writes it under a temporary name beside the working drawing, and its
// texts go into the companion's temporary. Both take their names only when
// the write is finished; dropped, they are removed and the old files stay.
struct WorkingDrawingWrite::State {
  State() { start(); }
  ~State() { abandon(); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // Whether the entities given so far went to the drawing, and what shapes
  // the write is still as it was when they did.
  bool usable() const {
    return started && !spoiled && g_doc.DocumentKind != kDocRouteGraph && (g_ed.SaveBlocState == 4) == bloc &&
           g_markers == markers && model() == inModel && g_doc.DrawingPath == drawing && !writer->failed();
  }

  void entity(obj_handle item, std::uint8_t kind) {
    if (!started || spoiled) return;
    // In a model the file holds the entities in the order of their numbers.
    if (inModel && kind != kDeleted && kind != 3 && kind <= kEllArc) {
      const std::int32_t number = GetHeaderWord(item, kNumber);
      if (number < lastNumber) {
        spoiled = true;
        return;
      }
      lastNumber = number;
    }
    writer->entity(item, kind);
  }

  // The drawing completed under its temporary name, ready to take the
  // working drawing's place with its texts; false (the temporary removed)
  // when it failed.
  bool complete() {
    started = false;
    const bool ok = g_companions.crinpf() == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
  }

  // Ends the drawing library's drawing and removes it; the companion's
  // temporary goes with the replacement.
  void abandon() {
    if (!started) return;
    started = false;
    g_companions.crinpf();
    ::unlink(temp.c_str());
    companion.abandon();
  }

  static bool model() { return g_doc.ModelRegime == 1 || g_doc.ModelFilesActive == 1; }

  bool started = false;
  bool spoiled = false;
  bool bloc = g_ed.SaveBlocState == 4;
  bool inModel = model();
  MarkerWriting markers = g_markers;
  std::string drawing = g_doc.DrawingPath;
  std::string target, temp; // file-system names
  std::string companionPath;
  workfiles::FileReplacement companion;
  bool haveCompanion = false;
  std::int32_t lastNumber = INT32_MIN;
  std::optional<Writer> writer;

private:
  // Anything unusual (a bloc, a drawing that is a link, a device or a
  // folder, a name too long for the library, a folder that takes no new
  // file) leaves the write to the walk after the reading, which reports it.
  void start() {
    if (bloc || g_doc.DocumentKind == kDocRouteGraph) return;
    std::string unused;
    if (!bind_drawing_calls(unused) || drawing.size() > kMaxDrawingName) return;
    target = psys::native_path(drawing);
    if (target.empty()) return;
    struct stat st {};
    const bool exists = ::lstat(target.c_str(), &st) == 0;
    if (exists && (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0)) return;
    std::string name;
    if (!temp_for_library(target, exists ? &st : nullptr, temp, name)) return;
    // Texts that cannot go with the drawing: the walk after the reading
    // refuses the write and says so.
    companionPath = working_companion(drawing);
    haveCompanion = !companionPath.empty();
    if (haveCompanion && !companion.open(companionPath)) {
      ::unlink(temp.c_str());
      return;
    }
    if (g_companions.naqpr(name.c_str()) != 0) {
      g_companions.crinpf(); // releases the library's state; writes nothing
      ::unlink(temp.c_str());
      companion.abandon();
      return;
    }
    started = true;
    writer.emplace(g_companions, kWriteWorking, false, false, haveCompanion ? &companion : nullptr);
    writer->keepStore(&spoiled);
  }
};

namespace {

// The write, its entities walked from db or, with `stream`, already given
// to the drawing library while they were read.
bool write_drawing(list_db* db, std::int32_t mode, WorkingDrawingWrite::State* stream) {
  if (mode < kWriteWorking || mode > kWriteRispr) return false;
  // The graph view names the routing task as its drawing: the task is no
  // drawing and must not be written over by one.
  if (g_doc.DocumentKind == kDocRouteGraph) return true;
  // Every completed change reaches the working drawing: writing it (even
  // when that fails) is what makes the document differ from what was opened
  // or saved. Save as puts the state back itself.
  if (mode == kWriteWorking && g_ed.SaveBlocState != 4) g_doc.DocumentChanged = 1;
  if (std::string message; !bind_drawing_calls(message)) {
    ShowCoreMessage(message);
    return false;
  }
  const CompanionCalls& calls = g_companions;
  const std::string oldPath = g_doc.DrawingPath;
  const std::int32_t oldView = g_doc.ModelView;
  std::string dir;
  std::string companionPath;
  bool board = false;
  if (mode != kWriteWorking) {
    dir = workfiles::EnterDrawingFolder();
    if (dir.empty()) {
      ShowCoreMessage("The router's drawings cannot be written: the folder of \"" + oldPath + "\" does not exist.");
      return false;
    }
    g_doc.DrawingPath = workfiles::WorkFilePath(dir, kTargets[mode].drawing);
    if (kTargets[mode].companion) companionPath = workfiles::WorkFilePath(dir, kTargets[mode].companion);
    if (mode == kWriteRis || mode == kWriteRispr) read_route_task_kind(dir);
    std::int32_t task = static_cast<std::int32_t>(g_doc.RouteParams[0]);
    if (mode == kWriteRis) {
      board = task == 0 || task == 2;
      if (!board && g_doc.ModelView == kViewBoard) g_doc.ModelView = kViewScheme;
    } else if (mode == kWriteRisM) {
      g_doc.ModelView = kViewScheme;
    } else if (mode == kWriteRis2) {
      board = true;
    }
  } else {
    companionPath = working_companion(g_doc.DrawingPath);
    if (!companionPath.empty()) g_doc.CompanionPath = companionPath;
  }

  auto restore = [&] {
    g_doc.ModelView = oldView;
    if (mode != kWriteWorking && mode != kWriteRispr) g_doc.DrawingPath = oldPath;
  };

  if (g_doc.DrawingPath.size() > kMaxDrawingName) {
    ShowCoreMessage("The drawing's path is longer than 256 characters: \"" + g_doc.DrawingPath + "\".");
    restore();
    return false;
  }
  const bool bloc = g_ed.SaveBlocState == 4;
  workfiles::FileReplacement ownCompanion;
  workfiles::FileReplacement& companion = stream ? stream->companion : ownCompanion;
  bool haveCompanion = false;
  std::optional<Writer> own;
  bool ok = false;
  // The drawing written under a temporary name of ours takes its place only
  // once its texts are ready to take theirs: the two are replaced together
  // or not at all.
  std::string drawingTarget, drawingTemp;
  if (stream) {
    haveCompanion = stream->haveCompanion;
    if (stream->writer->failed()) {
      stream->abandon();
    } else {
      drawingTarget = stream->target;
      drawingTemp = stream->temp;
      ok = stream->complete();
    }
  } else {
    haveCompanion = !companionPath.empty();
    if (haveCompanion && !companion.open(companionPath)) {
      ShowCoreMessage(texts_refused(companionPath, g_doc.DrawingPath));
      restore();
      return false;
    }
    std::string name = g_doc.DrawingPath;
    if (haveCompanion && !make_drawing_temp(g_doc.DrawingPath, drawingTarget, drawingTemp, name)) name = g_doc.DrawingPath;
    if (calls.naqpr(name.c_str()) != 0) {
      calls.crinpf(); // releases the library's state; writes nothing
      if (!drawingTemp.empty()) ::unlink(drawingTemp.c_str());
      companion.abandon();
      ShowCoreMessage("The drawing \"" + g_doc.DrawingPath + "\" cannot be written.");
      restore();
      return false;
    }
    Writer& w = own.emplace(calls, mode, bloc, board, haveCompanion ? &companion : nullptr);
    if (mode == kWriteWorking && !bloc && (g_doc.ModelRegime == 1 || g_doc.ModelFilesActive == 1))
      write_in_number_order(db, w);
    else
      plotbytes::ForEachItem(db, [&](obj_handle item, std::uint8_t kind) { w.entity(item, kind); });
    ok = (bloc ? calls.konblk() : calls.crinpf()) == 0 && !w.failed();
    if (!ok && !drawingTemp.empty()) ::unlink(drawingTemp.c_str());
  }
  const Writer& w = stream ? *stream->writer : *own;
  std::string problem = "The drawing \"" + g_doc.DrawingPath + "\" could not be written completely.";
  if (ok && haveCompanion && w.companionWritten() && !companion.finish()) {
    ok = false;
    problem = texts_failed(companionPath, g_doc.DrawingPath);
    if (!drawingTemp.empty()) ::unlink(drawingTemp.c_str());
  }
  if (ok && !drawingTemp.empty() && ::rename(drawingTemp.c_str(), drawingTarget.c_str()) != 0) {
    ok = false;
    ::unlink(drawingTemp.c_str());
  }
  if (ok && haveCompanion) {
    if (!w.companionWritten()) {
      companion.abandon();
      psys::delete_file(companionPath);
    } else if (!companion.place()) {
      ok = false;
      problem = "The texts file \"" + companionPath + "\" could not be put in place of the old one.";
    }
  }
  if (!ok) {
    companion.abandon();
    ShowCoreMessage(problem);
  }

  const std::string written = g_doc.DrawingPath;
  restore();
  // The router's traces come back after every write of the board that
  // purged them.
  if (ok && mode == kWriteWorking && !bloc && g_markers == MarkerWriting::kPurge) ShowRoutedTraces(db);
  // The router reads the copies in the start folder; a drawing that failed stays where it is.
  if (ok && (mode == kWriteRis || mode == kWriteRisM || mode == kWriteRis2)) {
    std::string start = workfiles::EnterStartFolder();
    if (!start.empty()) {
      psys::copy_file(written, workfiles::WorkFilePath(start, kTargets[mode].drawing));
      if (kTargets[mode].companion && psys::file_exists(companionPath))
        psys::copy_file(companionPath, workfiles::WorkFilePath(start, kTargets[mode].companion));
    }
  }
  return ok;
}

} // namespace

bool WriteDrawingFile(list_db* db, std::int32_t mode) { return write_drawing(db, mode, nullptr); }

WorkingDrawingWrite::WorkingDrawingWrite() : s_(std::make_unique<State>()) {}
WorkingDrawingWrite::~WorkingDrawingWrite() = default;

void WorkingDrawingWrite::entity(obj_handle item, std::uint8_t kind) {
  if (s_) s_->entity(item, kind);
}

void WorkingDrawingWrite::spoil() {
  if (s_) s_->spoiled = true;
}

bool WorkingDrawingWrite::finish(list_db* db) {
  const std::unique_ptr<State> s = std::move(s_);
  if (!s || !s->usable()) {
    if (s) s->abandon();
    return WriteDrawingFile(db, kWriteWorking);
  }
  return write_drawing(db, kWriteWorking, s.get());
}
