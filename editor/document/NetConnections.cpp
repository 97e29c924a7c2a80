#include "editor/document/NetConnections.h"
#include "editor/document/NetEdits.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "companions/pilmar/pilmar.h"
#include "editor/document/ElementRecords.h"
#include "editor/document/NetFiles.h"
#include "editor/document/PlotEntityBytes.h"
#include "editor/document/RouteTask.h"
#include "editor/document/WorkFiles.h"
#include "editor/document/CompanionBinding.h"
#include "editor/document/ConnectionSegments.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "objects/quorn/quorn.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_object.h"
#include "platform/sys/sys.h"

namespace {

void put_word(std::string& bytes, long offset, std::int16_t v) {
  bytes[static_cast<size_t>(offset)] = static_cast<char>(v & 0xFF);
  bytes[static_cast<size_t>(offset) + 1] = static_cast<char>((v >> 8) & 0xFF);
}

bool replace(const std::string& path, const std::string& bytes) {
  workfiles::FileReplacement out;
  if (!out.open(path)) return false;
  out.write(bytes);
  return out.commit();
}



// The edit that empties one net, worked out on the net files' bytes before
// anything is written: Del connection checks the drawing in the same walk
// that changes it, and only then lets the files change.
struct NetRemoval {
  std::string dir, indexPath, listPath;
  std::string* index = nullptr; // the edited bytes, kept buffers
  std::string* list = nullptr;
  bool haveList = false;
  std::int32_t first = 0, last = 0;
  std::string problem; // why the files must stay as they are; empty when nothing is to be said
};

bool PrepareNetRemoval(std::int32_t net, NetRemoval& r) {
  r.dir = workfiles::EnterModelFolder();
  if (r.dir.empty()) return false;
  r.indexPath = workfiles::WorkFilePath(r.dir, workfiles::kNveskFile);
  r.listPath = workfiles::WorkFilePath(r.dir, workfiles::kShcepnFile);
  // Buffers kept from call to call: a fresh one of the files' size is
  // mapped anew each time, at a page fault per 4 KB, which cost more than
  // reading the files.
  thread_local std::string bytes, list;
  r.index = &bytes;
  r.list = &list;
  if (!psys::read_file(r.indexPath, bytes)) return false;
  netfiles::NetIndex index;
  index.Parse(r.indexPath, bytes);
  if (!index.ok()) {
    r.problem = index.problem() + " The connection was left in the net files.";
    return false;
  }
  const netfiles::Net* target = nullptr;
  for (const netfiles::Net& n : index.nets())
    if (2 * n.j == net) target = &n;
  if (!target || net >= index.lastRecord()) {
    r.problem = "The connection index holds no net at record " + std::to_string(net) +
                "; the net files were left as they were.";
    return false;
  }
  const std::int16_t d = static_cast<std::int16_t>(target->last - target->first);
  r.first = target->first;
  r.last = target->last;
  const long countAt = static_cast<long>(net - 1) * netfiles::kIndexRecordBytes;
  const long wordsAt = static_cast<long>(net) * netfiles::kIndexRecordBytes;
  put_word(bytes, countAt, 4);
  put_word(bytes, wordsAt, target->first);
  put_word(bytes, wordsAt + 2, target->first);
  put_word(bytes, wordsAt + 4, target->listRecord);
  put_word(bytes, wordsAt + 6, target->listCount);
  for (const netfiles::Net& n : index.nets()) {
    if (2 * n.j <= net || n.wordCount <= 5) continue;
    put_word(bytes, n.trailerOffset, static_cast<std::int16_t>(n.first - d));
    put_word(bytes, n.trailerOffset + 2, static_cast<std::int16_t>(n.last - d));
  }

  r.haveList = psys::read_file(r.listPath, list);
  if (r.haveList) {
    for (long rec = target->listRecord; rec < static_cast<long>(target->listRecord) + target->listCount; ++rec) {
      const size_t at = static_cast<size_t>(rec - 1) * netfiles::kListRecordBytes;
      if (rec < 1 || at >= list.size()) break;
      const size_t end = std::min(list.size(), at + 80);
      for (size_t pos = at + 4; pos + 9 <= end && list[pos] != ':' && list[pos] != ';'; pos += 9) {
        if (list[pos + 5] != ',' || list[pos + 8] != ',') break;
        std::memcpy(&list[pos], "00000", 5);
      }
    }
  }
  return true;
}

// `written`, when given, receives the index file's path and new bytes.
bool CommitNetRemoval(const NetRemoval& r, RouteTaskSegments* written) {
  if (!replace(r.indexPath, *r.index) || (r.haveList && !replace(r.listPath, *r.list))) {
    ShowCoreMessage("The net files in \"" + r.dir + "\" cannot be written.");
    return false;
  }
  if (written) written->IndexWritten(r.indexPath, r.index);
  return true;
}

} // namespace

bool RemoveConnectionFromNets(std::int32_t net, std::int32_t* first, std::int32_t* last) {
  NetRemoval r;
  const bool prepared = PrepareNetRemoval(net, r);
  *first = r.first;
  *last = r.last;
  if (!prepared) {
    if (!r.problem.empty()) ShowCoreMessage(r.problem);
    return false;
  }
  return CommitNetRemoval(r, nullptr);
}

RemoveContactHook g_removeContactFromNets = RemoveContactFromNets;

using namespace connection_segments;

namespace {

constexpr gdi::ColorRef kCyan = 0xFFFF00;  // red 0, green 255, blue 255
constexpr gdi::ColorRef kWhite = 0xFFFFFF;
constexpr int kContactAperture = 4;
constexpr std::int32_t kMaxObjectNumber = 32767;

void Erase(gdi::DeviceContext& dc, const polyline& pl) {
  WithPen(dc, 0, kWhite, [&] { ko_polyline_draw(&pl, &dc); });
}

bool IsConnection(std::uint8_t kind, const entity_header& h) {
  return kind == VXPL_POLYLINE && h.role == kRoleConnection;
}

obj_handle Next(list_db* db, obj_handle& cursor, std::uint32_t mask) { return vxpl_next_entity(db, &cursor, mask); }

// Why the net files cannot take this contact, or empty.
std::string ContactRefusal(const plot_segment& c) {
  if (g_ed.ContactPinCount / 2 >= kPilmarMaxPins)
    return "A net joins at most " + std::to_string(kPilmarMaxPins) + " contacts; this contact was not added.";
  if (c.h.ref1 < 0 || c.h.ref1 > kPilmarMaxPin)
    return "Pin " + std::to_string(c.h.ref1) + " cannot be recorded in a net (pins go up to " +
           std::to_string(kPilmarMaxPin) + "); the contact was not added.";
  if (c.h.owner < 0 || c.h.owner > kMaxObjectNumber)
    return "Element " + std::to_string(c.h.owner) + " cannot be recorded in a net; the contact was not added.";
  if (g_ed.PointCount > 1 && g_doc.EntityCount >= kMaxObjectNumber)
    return "The drawing holds " + std::to_string(g_doc.EntityCount) +
           " objects; a connection segment beyond " + std::to_string(kMaxObjectNumber) +
           " cannot be recorded in the net files.";
  if (g_ed.ContactCoordCount + 2 > kContactListSize) return "Too many contacts in one connection.";
  return {};
}

// The index record the open Pilmar cycle will give the net being built.
std::int32_t NetUnderConstruction() {
  const std::int16_t* nntr = g_companions.NNTR ? g_companions.NNTR : &pilmar_NNTR;
  return *nntr + 1;
}
std::int32_t NetListStart() {
  const std::int16_t* ikzc = g_companions.IKZC ? g_companions.IKZC : &pilmar_IKZC;
  return *ikzc;
}

bool StoreConnectionSegment(list_db* db, gdi::DeviceContext& dc, std::int32_t e1, std::int32_t p1, cpoint a,
                            std::int32_t e2, std::int32_t p2, cpoint b) {
  std::vector<double> buf((vxpl_polyline_entity_size(2) + 7) / 8, 0.0);
  auto* e = reinterpret_cast<plot_polyline*>(buf.data());
  e->h.pen = 3;
  e->h.line_type = 0;
  e->h.width = 0.0;
  e->h.mark = 1;
  e->h.grouped = 1;
  e->h.role = kRoleConnection;
  e->h.owner = NetUnderConstruction();
  e->h.owner_index = NetListStart();
  e->h.number = g_doc.EntityCount + 1;
  e->h.ref1 = e1;
  e->h.ref2 = p1;
  e->h.ref3 = e2;
  e->h.ref4 = p2;
  e->pl.closed = 0;
  e->pl.n = 2;
  e->pl.p[0] = a;
  e->pl.p[1] = b;
  if (!vxpl_add_polyline(db, e)) {
    ShowCoreMessage("The connection segment could not be stored; the drawing is unchanged.");
    return false;
  }
  g_doc.EntityCount = e->h.number;
  WithPen(dc, 0, kCyan, [&] { ko_polyline_draw(&e->pl, &dc); });
  return true;
}

} // namespace

int PickConnectionContact(list_db* db, gdi::DeviceContext& dc, const std::int32_t point[2]) {
  if (!db) return 0;
  const xy_rect aperture = Aperture(dc, point, kContactAperture);
  obj_handle cursor = db->head;
  for (obj_handle item = Next(db, cursor, VXPL_KIND_BIT(VXPL_SEGMENT)); !vx_is_null(item);
       item = Next(db, cursor, VXPL_KIND_BIT(VXPL_SEGMENT))) {
    plot_segment c{};
    vxpl_read_entity(item, &c.h, sizeof c.h);
    if (c.h.role != kRoleContact || c.h.ref1 == 0) continue;
    c = vxpl_get<plot_segment>(item);
    xy_rect r = aperture;
    if (!Hit(ko_layout_rect_segm(&r, &c.s))) continue;

    if (const std::string why = ContactRefusal(c); !why.empty()) {
      ShowCoreMessage(why);
      return 0;
    }
    const std::int32_t e0 = g_ed.LastContactElement, p0 = g_ed.LastContactPin;
    const cpoint a = g_ed.LastContactPoint;
    if (g_ed.PointCount > 1 && !StoreConnectionSegment(db, dc, e0, p0, a, c.h.owner, c.h.ref1, c.s.p1)) return 0;
    g_ed.LastContactElement = c.h.owner;
    g_ed.LastContactPin = c.h.ref1;
    g_ed.LastContactPoint = c.s.p1;
    g_ed.ContactPins[g_ed.ContactPinCount++] = c.h.owner;
    g_ed.ContactPins[g_ed.ContactPinCount++] = c.h.ref1;
    g_ed.ContactCoords[g_ed.ContactCoordCount++] = float(ko_set_lunits(c.s.p1.x, KO_LU_MM));
    g_ed.ContactCoords[g_ed.ContactCoordCount++] = float(ko_set_lunits(c.s.p1.y, KO_LU_MM));
    return 1;
  }
  return 0;
}

int DeleteContact(list_db* db, gdi::DeviceContext& dc, const std::int32_t point[2]) {
  if (!db) return 0;
  const gdi::Point dp = dc.lp_to_dp(gdi::Point{point[0], point[1]});
  const double d = std::fabs(double(dc.dp_to_lp(gdi::Point{dp.x + kContactAperture, dp.y}).x) - point[0]);
  auto at = [&](const cpoint& p) { return std::fabs(p.x - point[0]) <= d && std::fabs(p.y - point[1]) <= d; };

  // The first connection segment with an end at the point goes.
  PolylineCopy pc;
  obj_handle removed = vx_null_handle();
  bool firstEnd = false;
  obj_handle cursor = db->head;
  for (obj_handle item = Next(db, cursor, VXPL_KIND_BIT(VXPL_POLYLINE)); !vx_is_null(item);
       item = Next(db, cursor, VXPL_KIND_BIT(VXPL_POLYLINE))) {
    entity_header h{};
    vxpl_read_entity(item, &h, sizeof h);
    if (h.role != kRoleConnection || !pc.read(item) || pc.e().pl.n < 2) continue;
    if (at(pc.end(false)) || at(pc.end(true))) {
      removed = item;
      firstEnd = at(pc.end(false));
      break;
    }
  }
  if (vx_is_null(removed)) return 0;

  const entity_header gone = pc.h();
  const cpoint otherPoint = pc.end(firstEnd);
  const std::int32_t otherElement = firstEnd ? gone.ref3 : gone.ref1;
  const std::int32_t otherPin = firstEnd ? gone.ref4 : gone.ref2;
  const std::int32_t removedElement = firstEnd ? gone.ref1 : gone.ref3;
  // The net files change first: when they cannot, the drawing stays as it
  // is, so the two never disagree. Without an index there is nothing to
  // keep in step and the drawing changes alone.
  const std::string index = workfiles::WorkFilePath(workfiles::ModelWorkDir(), workfiles::kNveskFile);
  const bool haveIndex = !index.empty() && psys::file_exists(index);
  const std::int32_t pair[2] = {firstEnd ? removedElement : 0, firstEnd ? 0 : removedElement};
  const bool netsDone = g_removeContactFromNets && g_removeContactFromNets(gone.number, pair, gone.owner, 0);
  if (haveIndex && g_removeContactFromNets && !netsDone) return 0;
  Erase(dc, pc.e().pl);
  vxpl_delete_entity(removed);
  --g_doc.EntityCount;

  // The net's other segment at the contact bypasses it; everything numbered
  // above the removed segment closes the gap.
  cursor = db->head;
  for (obj_handle item = Next(db, cursor, VXPL_LIVE_KINDS); !vx_is_null(item);
       item = Next(db, cursor, VXPL_LIVE_KINDS)) {
    entity_header h{};
    vxpl_read_entity(item, &h, sizeof h);
    const bool bypass = IsConnection(vxpl_entity_kind(item), h) && h.owner_index == gone.owner_index;
    if (bypass && pc.read(item) && pc.e().pl.n >= 2 && (at(pc.end(false)) || at(pc.end(true)))) {
      Erase(dc, pc.e().pl);
      const bool first = at(pc.end(false));
      pc.end(!first) = otherPoint;
      (first ? pc.e().h.ref1 : pc.e().h.ref3) = otherElement;
      (first ? pc.e().h.ref2 : pc.e().h.ref4) = otherPin;
      if (pc.e().h.number > gone.number) --pc.e().h.number;
      vxpl_write_entity(item, &pc.e(), pc.size());
      continue;
    }
    if (h.number > gone.number) {
      --h.number;
      vxpl_write_entity(item, &h, sizeof h);
    }
  }

  ShiftElementRecords(gone.number, 1);
  WriteRouteTask(db);
  return 1;
}

namespace {

// A live entity met by the walk, its header words read and written where
// it lies instead of copying each header out and back.
struct StoredEntity : plotbytes::StoredBytes {
  std::uint8_t kind = VXPL_DELETED;
};

// The next live entity of the list from `pair` on, which moves past it.
bool NextStored(const list_db* db, obj_handle& pair, obj_handle& item, StoredEntity& e) {
  while (!vx_is_null(pair)) {
    const obj_cell* p = vx_get_obj_ptr(pair);
    if (!p || !vx_type_eq(p->type, db->pair_type)) break;
    item = p->payload.pair.first;
    pair = p->payload.pair.second;
    if (vx_is_null(item)) continue;
    const obj_cell* c = vx_get_obj_ptr(item);
    if (!c) continue;
    e.kind = vx_type_kind(c->type);
    if (e.kind >= 32 || !(VXPL_LIVE_KINDS & (1u << e.kind))) continue;
    const bool boxed = c->form == VX_BOXED;
    e.size = boxed ? c->payload.boxed.size : 0;
    e.data = boxed ? static_cast<char*>(vx_get_obj_data_ptr(item)) : nullptr;
    e.item = item;
    if (!e.data) e.size = 0;
    return true;
  }
  return false;
}

// What the deletion lowers by the net's segment count: the later nets'
// segments, and every object numbered above the net's range.
bool Lowered(const StoredEntity& e, std::int32_t net, std::int32_t first) {
  const bool connection = e.kind == VXPL_POLYLINE && e.word(plotbytes::kRole) == kRoleConnection;
  return (connection && e.word(plotbytes::kOwner) > net) || e.word(plotbytes::kNumber) > first;
}

// Gives the logged entities back the numbers they had before they were
// lowered by `by`; only entities whose number word was written are logged.
void RaiseNumbers(const std::vector<obj_handle>& items, std::int32_t by) {
  for (obj_handle item : items) {
    const plotbytes::StoredBytes e = plotbytes::StoredBytes::Of(item);
    e.put(plotbytes::kNumber, e.word(plotbytes::kNumber) + by);
  }
}

bool HasNetSegment(const list_db* db, std::int32_t net) {
  obj_handle pair = db->head, item{};
  StoredEntity e;
  while (NextStored(db, pair, item, e))
    if (e.kind == VXPL_POLYLINE && e.word(plotbytes::kRole) == kRoleConnection && e.word(plotbytes::kOwner) == net)
      return true;
  return false;
}

} // namespace

int DeleteConnection(list_db* db, gdi::DeviceContext& dc, std::int32_t net) {
  if (!db) return 0;
  // The net files are read and their edit worked out before the drawing is
  // walked, so that one walk deletes the net's segments, lowers the later
  // numbers by the range the index gives and gathers what the routing task
  // is rebuilt from. The files are written only once the walk has found the
  // net in the drawing; what it lowered is logged, in a buffer kept from call
  // to call, for the cases that need another range after all.
  const std::string cwd = psys::current_dir();
  NetRemoval removal;
  const bool prepared = PrepareNetRemoval(net, removal);
  const std::int32_t planFirst = prepared ? removal.first : 0;
  const std::int32_t planShift = prepared ? removal.last - removal.first : 0;
  RouteTaskSegments remaining;
  if (prepared) {
    // The net files are written before the drawing changes, and only for a
    // net the drawing has: a write that fails leaves both as they were.
    if (!HasNetSegment(db, net) || !CommitNetRemoval(removal, &remaining)) {
      psys::set_current_dir(cwd);
      return 0;
    }
  }
  thread_local std::vector<obj_handle> lowered;
  lowered.clear();
  std::int32_t lowest = 0, count = 0;
  PolylineCopy pc;
  obj_handle pair = db->head, item{};
  StoredEntity e;
  while (NextStored(db, pair, item, e)) {
    if (e.kind == VXPL_POLYLINE && e.word(plotbytes::kRole) == kRoleConnection &&
        e.word(plotbytes::kOwner) == net) {
      const std::int32_t number = e.word(plotbytes::kNumber);
      if (count++ == 0 || number < lowest) lowest = number;
      if (pc.read(item)) Erase(dc, pc.e().pl);
      vxpl_delete_entity(item);
      --g_doc.EntityCount;
      continue;
    }
    if (planShift != 0 && e.size >= plotbytes::kNumber + 4 && Lowered(e, net, planFirst)) {
      e.put(plotbytes::kNumber, e.word(plotbytes::kNumber) - planShift);
      lowered.push_back(item);
    }
    if (e.kind == VXPL_POLYLINE) remaining.Offer(e.kind, e.data, e.size);
  }
  if (count == 0) {
    RaiseNumbers(lowered, planShift);
    psys::set_current_dir(cwd);
    return 0;
  }

  std::int32_t first = 0, last = 0;
  if (prepared) {
    first = removal.first;
    last = removal.last;
  } else {
    if (!removal.problem.empty()) ShowCoreMessage(removal.problem);
    // The net's range as its own segments give it, for when the index cannot.
    first = lowest - 1;
    last = first + count;
  }
  const std::int32_t d = last - first;
  if (first == planFirst && d == planShift) {
    ShiftElementRecords(first, d);
    WriteRouteTask(db, remaining);
    return 1;
  }
  // The index could not be had or written: the drawing's own range holds.
  RaiseNumbers(lowered, planShift);
  lowered.clear();
  pair = db->head;
  while (NextStored(db, pair, item, e))
    if (Lowered(e, net, first)) e.put(plotbytes::kNumber, e.word(plotbytes::kNumber) - d);
  ShiftElementRecords(first, d);
  WriteRouteTask(db);
  return 1;
}
