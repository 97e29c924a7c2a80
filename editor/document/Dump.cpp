#include "editor/document/Dump.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "editor/document/DrawingWriter.h"
#include "editor/document/PlotEntityBytes.h"
#include "editor/document/WorkFiles.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

using namespace plotbytes;

namespace {

void put_u32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

bool is_live(std::uint8_t kind) { return kind <= kEllArc && kind != kPair && kind != kDeleted; }

// The byte offsets used here are the store's entity layouts.
static_assert(offsetof(entity_header, mark) == kMark && offsetof(entity_header, role) == kRole &&
              offsetof(entity_header, owner_index) == kOwnerIndex && offsetof(entity_header, ref1) == kRef1 &&
              sizeof(entity_header) == kHeaderSize);
static_assert(sizeof(plot_arc) == kArcSize && sizeof(plot_circle) == kCircleSize &&
              sizeof(plot_ellip) == kEllipseSize && sizeof(plot_segment) == kSegmentSize &&
              sizeof(plot_trellip) == kEllArcSize);
static_assert(offsetof(plot_polyline, pl) == kPolyClosed && offsetof(plot_text, t) == kTextRecord);

// Hands a complete entity to the adder of its kind.
bool add_entity(list_db* db, std::uint8_t kind, const std::string& e) {
  const char* p = e.data();
  switch (kind) {
  case kArc: return vxpl_add_arc(db, reinterpret_cast<const plot_arc*>(p)) != 0;
  case kCircle: return vxpl_add_circle(db, reinterpret_cast<const plot_circle*>(p)) != 0;
  case kEllipse: return vxpl_add_ellip(db, reinterpret_cast<const plot_ellip*>(p)) != 0;
  case kSegment: return vxpl_add_segment(db, reinterpret_cast<const plot_segment*>(p)) != 0;
  case kPolyline: return vxpl_add_polyline(db, reinterpret_cast<const plot_polyline*>(p)) != 0;
  case kText: return vxpl_add_text(db, reinterpret_cast<const plot_text*>(p)) != 0;
  case kEllArc: return vxpl_add_trellip(db, reinterpret_cast<const plot_trellip*>(p)) != 0;
  default: return false;
  }
}

std::string errno_text() { return std::strerror(errno); }

} // namespace

std::string DumpDb(const list_db* db, int maxEntities) {
  std::string out;
  int written = 0;
  bool stop = false;
  ForEachItem(db, [&](obj_handle item, std::uint8_t kind) {
    if (stop || (maxEntities >= 0 && written >= maxEntities)) {
      stop = true;
      return;
    }
    out += static_cast<char>(kind);
    if (!is_live(kind)) return;
    std::string e = CopyEntity(item);
    if (size_t fixed = FixedSize(kind)) {
      e.resize(fixed, '\0');
      out += e;
    } else if (kind == kPolyline) {
      std::uint32_t n = Get<std::uint32_t>(e, kPolyCount);
      size_t room = e.size() > kPolyPoints ? (e.size() - kPolyPoints) / 16 : 0;
      if (n > room) n = static_cast<std::uint32_t>(room); // never read past the stored record
      put_u32(out, n);
      e.resize(kPolyPoints + 16 * size_t{n}, '\0');
      out.append(e, 0, kHeaderSize);
      out.append(e, kPolyClosed, 4);
      out.append(e, kPolyPoints, 16 * size_t{n});
    } else { // text
      std::uint32_t len = Get<std::uint32_t>(e, kTextLen);
      size_t room = e.size() > kTextChars + 4 ? e.size() - kTextChars - 4 : 0;
      if (len > room) len = static_cast<std::uint32_t>(room);
      e.resize(kTextRecord + kTextRecordFixed + len, '\0');
      Put<std::uint32_t>(e, kTextLen, len);
      put_u32(out, len);
      out += e;
    }
    ++written;
  });
  out += static_cast<char>(0xFF);
  return out;
}

DumpLoadResult LoadDbFromDump(list_db* db, std::string_view s, int maxEntities) {
  DumpLoadResult r;
  size_t pos = 0;
  auto left = [&] { return s.size() - pos; };
  while (pos < s.size()) {
    if (maxEntities >= 0 && r.added >= maxEntities) break;
    std::uint8_t kind = static_cast<std::uint8_t>(s[pos++]);
    if (kind == 0xFF) break;
    if (!is_live(kind)) continue;
    std::string e;
    if (size_t fixed = FixedSize(kind)) {
      if (left() < fixed) {
        r.complete = false;
        break;
      }
      e.assign(s.substr(pos, fixed));
      pos += fixed;
    } else if (kind == kPolyline) {
      if (left() < 4 + kHeaderSize + 4) {
        r.complete = false;
        break;
      }
      std::uint32_t n = Get<std::uint32_t>(s, pos);
      size_t points = 16 * size_t{n};
      if (left() - (4 + kHeaderSize + 4) < points) { // a count larger than the rest of the file
        r.complete = false;
        break;
      }
      e.assign(kPolyPoints + (n ? points : 16), '\0');
      std::memcpy(e.data(), s.data() + pos + 4, kHeaderSize);
      std::memcpy(e.data() + kPolyClosed, s.data() + pos + 4 + kHeaderSize, 4);
      Put<std::uint32_t>(e, kPolyCount, n);
      std::memcpy(e.data() + kPolyPoints, s.data() + pos + 4 + kHeaderSize + 4, points);
      pos += 4 + kHeaderSize + 4 + points;
    } else { // text
      if (left() < 4) {
        r.complete = false;
        break;
      }
      std::uint32_t len = Get<std::uint32_t>(s, pos);
      size_t bytes = kTextRecord + kTextRecordFixed + size_t{len};
      if (left() - 4 < bytes) {
        r.complete = false;
        break;
      }
      e.assign(s.substr(pos + 4, bytes));
      Put<std::uint32_t>(e, kTextLen, len); // the record says no more than its buffer holds
      pos += 4 + bytes;
    }
    if (!add_entity(db, kind, e)) {
      r.addFailed = true;
      break;
    }
    ++r.added;
  }
  return r;
}

bool WriteDumpFile(const std::string& path, std::string_view stream) {
  std::FILE* f = psys::open_file(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(stream.data(), 1, stream.size(), f) == stream.size();
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

std::string HandlerPath() {
  std::string dir = workfiles::EnterDrawingFolder();
  return dir.empty() ? std::string() : workfiles::WorkFilePath(dir, workfiles::kHandlerFile);
}

bool SaveDbToHandler(const list_db* db) {
  std::string path = HandlerPath();
  if (path.empty()) {
    ShowCoreMessage("The drawing cannot be saved: the folder of \"" + g_doc.DrawingPath + "\" does not exist.");
    return false;
  }
  if (!WriteDumpFile(path, DumpDb(db))) {
    ShowCoreMessage("The drawing cannot be saved: \"" + path + "\" could not be written (" + errno_text() + ").");
    return false;
  }
  return true;
}

bool LoadDumpFile(list_db* db, const std::string& path, int maxEntities, DumpLoadResult* result) {
  std::string stream;
  if (path.empty() || !psys::read_file(path, stream)) return false;
  DumpLoadResult r = LoadDbFromDump(db, stream, maxEntities);
  if (result) *result = r;
  return !r.addFailed;
}

bool LoadDbFromHandler(list_db* db) { return LoadDumpFile(db, HandlerPath()); }

bool CompactPlotDb() {
  if (!g_doc.PlotDb) return false;
  std::string path = HandlerPath();
  if (path.empty()) {
    ShowCoreMessage("The drawing cannot be saved: the folder of \"" + g_doc.DrawingPath + "\" does not exist.");
    return false;
  }
  std::string stream = DumpDb(g_doc.PlotDb);
  if (!WriteDumpFile(path, stream)) {
    ShowCoreMessage("The drawing cannot be saved: \"" + path + "\" could not be written (" + errno_text() + ").");
    return false;
  }
  // The database is rebuilt from what the file holds; a file that does not
  // read back as written, or a reload that fails, leaves the drawing as it was.
  std::string back;
  if (!psys::read_file(path, back) || back != stream) {
    ShowCoreMessage("The drawing cannot be saved: \"" + path + "\" does not read back as written.");
    return false;
  }
  list_db* fresh = vxpl_create_db();
  if (!fresh) {
    ShowCoreMessage("The drawing cannot be rebuilt: out of memory.");
    return false;
  }
  DumpLoadResult r = LoadDbFromDump(fresh, back);
  if (!r.complete || r.addFailed) {
    vxpl_destroy_db(fresh);
    ShowCoreMessage("The drawing cannot be rebuilt from \"" + path + "\": out of memory.");
    return false;
  }
  vxpl_destroy_db(g_doc.PlotDb);
  g_doc.PlotDb = fresh;
  return true;
}

bool CommitPlotDb() {
  if (!CompactPlotDb()) return false;
  return WriteDrawingFile(g_doc.PlotDb, 0);
}
