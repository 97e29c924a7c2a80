// Byte access to plot entities as the object store keeps them: a 56-byte
// entity header, then the kind's geometry record. A store address does not
// survive further store calls: whoever reads an entity in place makes no
// other store call while reading it, or copies it out first.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "objects/quorn/quorn.h"
#include "objects/tessary/tessary.h"

namespace plotbytes {

// Entity kinds (the high byte of the object type).
enum Kind : std::uint8_t {
  kArc = 0,
  kCircle = 1,
  kEllipse = 2,
  kPair = 3,
  kDeleted = 4,
  kSegment = 5,
  kPolyline = 6,
  kText = 7,
  kEllArc = 8,
};

// Header words.
inline constexpr size_t kPen = 0, kLineType = 4, kWidth = 8, kMark = 16, kGrouped = 20, kRole = 24,
                        kOwner = 28, kOwnerIndex = 32, kNumber = 36, kRef1 = 40;
inline constexpr size_t kHeaderSize = 56;
// Whole entity sizes of the fixed kinds.
inline constexpr size_t kArcSize = 104, kCircleSize = 88, kEllipseSize = 104, kSegmentSize = 88,
                        kEllArcSize = 120;
// Polyline: closed flag, count, points.
inline constexpr size_t kPolyClosed = 56, kPolyCount = 60, kPolyPoints = 64;
// Text: font description (60) and 4 spare bytes, then the text record.
inline constexpr size_t kTextFont = 56, kTextRecord = 120;
inline constexpr size_t kTextLen = kTextRecord + 48, kTextChars = kTextRecord + 52;
inline constexpr size_t kTextRecordFixed = 56; // text record without its characters

// Entity roles.
inline constexpr std::int32_t kRoleContact = 2, kRoleDesignator = 3, kRoleConnection = 6,
                              kRoleMarker = 7;

// Size of the fixed kinds; 0 for kinds with a variable size or no bytes.
inline size_t FixedSize(std::uint8_t kind) {
  switch (kind) {
  case kArc: return kArcSize;
  case kCircle: return kCircleSize;
  case kEllipse: return kEllipseSize;
  case kSegment: return kSegmentSize;
  case kEllArc: return kEllArcSize;
  default: return 0;
  }
}

template <typename T>
T Get(std::string_view bytes, size_t offset) {
  T v{};
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(&v, bytes.data() + offset, sizeof(T));
  return v;
}

template <typename T>
void Put(std::string& bytes, size_t offset, T v) {
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(bytes.data() + offset, &v, sizeof(T));
}

// The list's items from the head, newest first: f(item handle, kind).
template <typename F>
void ForEachItem(const list_db* db, F&& f) {
  if (!db) return;
  obj_handle h = db->head;
  // A pair's cell is read once for its type and both parts; the cell's
  // address is not kept past the next store call.
  while (!vx_is_null(h)) {
    const obj_cell* pair = vx_get_obj_ptr(h);
    if (pair->type != db->pair_type) break;
    const obj_handle item = pair->payload.pair.first;
    const obj_handle next = pair->payload.pair.second;
    f(item, vx_type_kind(vx_get_obj_type(item)));
    h = next;
  }
}

// A copy of an entity's bytes.
inline std::string CopyEntity(obj_handle item) {
  std::uint32_t size = vx_get_boxed_obj_size(item);
  const void* data = vx_get_obj_data_ptr(item);
  if (!data) return std::string();
  return std::string(static_cast<const char*>(data), size);
}

// Writes one 32-bit header word of the stored entity in place; a word that
// changes is told to the store (the kept picture repaints round it).
inline void PutHeaderWord(obj_handle item, size_t offset, std::int32_t v) {
  if (vx_get_boxed_obj_size(item) < offset + 4) return;
  char* data = static_cast<char*>(vx_get_obj_data_ptr(item));
  if (!data || std::memcmp(data + offset, &v, 4) == 0) return;
  std::memcpy(data + offset, &v, 4);
  vxpl_note_drawn_change(item);
}

// Reads one 32-bit header word of the stored entity in place (0 when the
// entity is shorter): walks over every entity need no copy of each.
inline std::int32_t GetHeaderWord(obj_handle item, size_t offset) {
  std::int32_t v = 0;
  const void* data = vx_get_obj_data_ptr(item);
  if (data && vx_get_boxed_obj_size(item) >= offset + 4) std::memcpy(&v, static_cast<const char*>(data) + offset, 4);
  return v;
}

// An entity's bytes where the store keeps them, read and written in place.
// The address is good only until a store call locks another page: a walk
// takes it, reads and writes the header words it needs, and lets it go.
struct StoredBytes {
  char* data = nullptr;
  std::uint32_t size = 0;
  obj_handle item{};

  static StoredBytes Of(obj_handle item) {
    StoredBytes b;
    b.size = vx_get_boxed_obj_size(item); // before the address: it may lock another page
    b.data = static_cast<char*>(vx_get_obj_data_ptr(item));
    b.item = item;
    if (!b.data) b.size = 0;
    return b;
  }
  operator std::string_view() const { return std::string_view(data, size); }
  std::int32_t word(size_t offset) const { return Get<std::int32_t>(*this, offset); }
  // A word that changes is told to the store, as PutHeaderWord does.
  void put(size_t offset, std::int32_t v) const {
    if (offset + 4 > size || std::memcmp(data + offset, &v, 4) == 0) return;
    std::memcpy(data + offset, &v, 4);
    vxpl_note_drawn_change(item);
  }
};

// Deletes the stored entity in place: kind byte 4, through the store, so
// that its log of changed items has it (the snap index follows that log).
inline void MarkDeleted(obj_handle item) { vxpl_delete_entity(item); }

// The items the store added at the head of db since `head` was its head,
// `adds` list changes ago (each add is one), newest first, at most `most`
// of them; false when the list changed otherwise (another change, or `head`
// no longer right after the added pairs).
inline bool ItemsAddedSince(const list_db* db, obj_handle head, std::uint64_t adds, std::uint64_t most,
                            std::vector<obj_handle>& fresh) {
  fresh.clear();
  obj_handle pair = db->head;
  for (std::uint64_t i = 0;
       i < adds && i < most && !vx_is_null(pair) && vx_type_eq(vx_get_obj_type(pair), db->pair_type); ++i) {
    fresh.push_back(vx_get_first_obj(pair));
    pair = vx_get_second_obj(pair);
  }
  return fresh.size() == adds && vx_handle_eq(pair, head);
}

// The items of the store's drawn changes from `from` up to `to`; false when
// the store no longer remembers one of them.
inline bool DrawnItemsSince(std::uint64_t from, std::uint64_t to, std::vector<obj_handle>& items) {
  items.clear();
  for (std::uint64_t n = from; n < to; ++n) {
    obj_handle item;
    if (!vxpl_drawn_item(n, &item)) return false;
    items.push_back(item);
  }
  return true;
}

} // namespace plotbytes
