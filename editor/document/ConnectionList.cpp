#include "editor/document/ConnectionList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "companions/common/record_files.h"
#include "editor/document/NetFiles.h"
#include "editor/document/PlotEntityBytes.h"
#include "editor/document/WorkFiles.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace {

constexpr std::uint32_t kLiveKinds = VXPL_LIVE_KINDS;

void put_i16_at(std::string& bytes, long at, std::int16_t v) {
  if (at >= 0 && static_cast<size_t>(at) + 2 <= bytes.size()) {
    bytes[static_cast<size_t>(at)] = static_cast<char>(v & 0xFF);
    bytes[static_cast<size_t>(at) + 1] = static_cast<char>((static_cast<std::uint16_t>(v) >> 8) & 0xFF);
  }
}

// The contacts of a database by element and pin, each the first one a walk
// of the list meets, as FindContactEnds finds them: the restore looks every
// segment's ends up here instead of walking the list for each.
class ContactIndex {
public:
  explicit ContactIndex(const list_db* db) {
    obj_handle cursor = db->head;
    for (obj_handle item; !vx_is_null(item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_SEGMENT)));) {
      const plot_segment c = vxpl_get<plot_segment>(item);
      if (c.h.role == plotbytes::kRoleContact && c.h.ref1 != 0) at_.try_emplace(key(c.h.owner, c.h.ref1), c.s.p1);
    }
  }
  void placeEnds(polyline* pl, const entity_header& h) const {
    if (!pl || pl->n == 0) return;
    if (auto it = at_.find(key(h.ref1, h.ref2)); it != at_.end()) pl->p[0] = it->second;
    if (auto it = at_.find(key(h.ref3, h.ref4)); it != at_.end()) pl->p[pl->n - 1] = it->second;
  }

private:
  static std::uint64_t key(std::int32_t element, std::int32_t pin) {
    return (std::uint64_t{static_cast<std::uint32_t>(element)} << 32) | static_cast<std::uint32_t>(pin);
  }
  std::unordered_map<std::uint64_t, cpoint> at_;
};

} // namespace

namespace {
constexpr std::int32_t kRoleTemporaryMarker = 7;
} // namespace

bool SaveConnections(const list_db* db, const std::string& dir) {
  const std::string path = workfiles::WorkFilePath(dir, kConnectionListFile);
  if (path.empty()) return false;
  // Kept in number order whatever the list's order: the new view numbers
  // them in the order they are kept, and the net files' ranges follow the
  // numbers (after a compaction the list runs backwards).
  std::vector<std::pair<std::int32_t, std::string>> pieces;
  std::string out;
  std::uint32_t written = 0;
  std::int32_t counted = 0;
  obj_handle cursor = db ? db->head : vx_null_handle();
  while (db && counted != g_doc.EntityCount) {
    obj_handle item = vxpl_next_entity(db, &cursor, kLiveKinds);
    if (vx_is_null(item)) break;
    // A routing result's traces (temporary markers, added at the head) are
    // not among the counted entities: counting them would leave the last
    // connections out.
    const std::int32_t role = vxpl_get<entity_header>(item).role;
    if (role == kRoleTemporaryMarker) continue;
    ++counted;
    // Only a connection's bytes are copied: the elements' outlines are
    // polylines too, and far more of them.
    if (role != plotbytes::kRoleConnection || vxpl_entity_kind(item) != plotbytes::kPolyline) continue;
    std::string e = plotbytes::CopyEntity(item);
    std::uint32_t n = plotbytes::Get<std::uint32_t>(e, plotbytes::kPolyCount);
    const size_t room = e.size() > plotbytes::kPolyPoints ? (e.size() - plotbytes::kPolyPoints) / 16 : 0;
    if (n > room) n = static_cast<std::uint32_t>(room);
    std::string piece;
    rec::put_u32(piece, n);
    piece.append(e, 0, plotbytes::kHeaderSize);
    piece.append(e, plotbytes::kPolyPoints, 16 * size_t{n});
    pieces.emplace_back(plotbytes::Get<std::int32_t>(e, plotbytes::kNumber), std::move(piece));
    ++written;
  }
  std::stable_sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& p : pieces) out += p.second;
  rec::put_u32(out, written);
  if (!psys::write_file(path, out) || psys::file_size(path) != static_cast<std::int64_t>(out.size())) {
    psys::delete_file(path);
    ShowCoreMessage("The connections cannot be kept for the new view: \"" + path +
                    "\" cannot be written. The drawing was left as it was.");
    return false;
  }
  return true;
}

void FindContactEnds(const list_db* db, polyline* pl, const entity_header& h) {
  if (!pl || pl->n == 0) return;
  bool first = false, last = false;
  obj_handle cursor = db->head;
  while (!(first && last)) {
    obj_handle item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_SEGMENT));
    if (vx_is_null(item)) break;
    plot_segment c{};
    vxpl_read_entity(item, &c, sizeof c);
    if (c.h.role != plotbytes::kRoleContact || c.h.ref1 == 0) continue;
    if (!first && c.h.owner == h.ref1 && c.h.ref1 == h.ref2) {
      pl->p[0] = c.s.p1;
      first = true;
    }
    if (!last && c.h.owner == h.ref3 && c.h.ref1 == h.ref4) {
      pl->p[pl->n - 1] = c.s.p1;
      last = true;
    }
  }
}

bool RestoreConnections(list_db* db, const std::string& dir) {
  const std::string listPath = workfiles::WorkFilePath(dir, kConnectionListFile);
  const std::string indexPath = workfiles::WorkFilePath(dir, workfiles::kNveskFile);
  std::string list;
  if (listPath.empty() || !psys::read_file(listPath, list)) return false;
  netfiles::NetIndex index;
  std::string indexBytes;
  const bool haveIndex = index.Load(indexPath) && index.ok() && psys::read_file(indexPath, indexBytes);

  constexpr size_t kHead = 4 + plotbytes::kHeaderSize;
  bool damaged = list.size() < 4;
  std::uint32_t count = damaged ? 0 : rec::get_u32(list.data() + list.size() - 4);
  const size_t body = damaged ? 0 : list.size() - 4;
  // Every segment takes at least its header and two points.
  if (count > body / (kHead + 32)) {
    count = static_cast<std::uint32_t>(body / (kHead + 32));
    damaged = true;
  }

  const ContactIndex contacts(db); // the restore adds no contact
  const netfiles::Net* net = nullptr; // the net whose segments are being read
  std::int32_t k = 0, s = 0, first = 0;
  size_t pos = 0;
  for (std::uint32_t read = 0; read < count; ++read) {
    if (pos + kHead > body) {
      damaged = true;
      break;
    }
    const std::uint32_t n = rec::get_u32(list.data() + pos);
    if (n < 2 || n > (body - pos - kHead) / 16) {
      damaged = true;
      break;
    }
    const size_t size = std::max<size_t>(vxpl_polyline_entity_size(n), plotbytes::kPolyPoints + 16 * size_t{n});
    std::vector<double> buf(size / 8 + 1, 0.0);
    auto* e = reinterpret_cast<plot_polyline*>(buf.data());
    char* bytes = reinterpret_cast<char*>(buf.data());
    std::memcpy(bytes, list.data() + pos + 4, plotbytes::kHeaderSize);
    std::memcpy(bytes + plotbytes::kPolyPoints, list.data() + pos + kHead,
                16 * size_t{n});
    pos += kHead + 16 * size_t{n};
    if (e->h.role != plotbytes::kRoleConnection) continue; // its points are passed over too
    e->pl.n = n;
    e->pl.closed = 0;
    ++g_doc.EntityCount;
    e->h.number = g_doc.EntityCount;

    if (haveIndex) {
      const netfiles::Net* owner = nullptr;
      for (const netfiles::Net& candidate : index.nets())
        if (2 * candidate.j == e->h.owner) owner = &candidate;
      if (owner != net || k == 0) { // a new net starts here
        net = owner;
        k = 0;
        s = net ? net->last - net->first : 0;
      }
      if (net && s > 0) {
        ++k;
        if (k == 1) first = g_doc.EntityCount - 1;
        if (k == s) {
          put_i16_at(indexBytes, net->trailerOffset, static_cast<std::int16_t>(first));
          put_i16_at(indexBytes, net->trailerOffset + 2, static_cast<std::int16_t>(g_doc.EntityCount));
          k = 0;
          net = nullptr;
        }
      }
    }
    contacts.placeEnds(&e->pl, e->h);
    if (!vxpl_add_polyline(db, e)) {
      damaged = true;
      break;
    }
  }
  if (haveIndex && !workfiles::OverwriteFile(indexPath, indexBytes))
    ShowCoreMessage("The connection index \"" + indexPath + "\" cannot be written.");
  workfiles::DeleteWorkFile(dir, kConnectionListFile);
  if (damaged) ShowCoreMessage("The connection list \"" + listPath + "\" is damaged; the connections read before the damage were restored.");
  return !damaged;
}
