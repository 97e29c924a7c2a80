// Drawing files built record by record for the reader's tests, and the
// read-back helpers they share.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "companions/common/record_files.h"
#include "core_plot_fixtures.h"
#include "editor/document/DrawingReader.h"
#include "editor/document/PlotEntityBytes.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace docfx {

inline std::uint32_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

struct Entry {
  std::uint32_t x, y;
};
inline Entry P(float x, float y) { return {Bits(x), Bits(y)}; }
// The attribute pair of a kind, pen and line type.
inline Entry Attr(float kind, int pen, int lt = 0) {
  std::uint32_t word = static_cast<std::uint16_t>(lt * 256 + pen);
  return {Bits(kind), word | 0x01000000u};
}
inline Entry End(float widthMm = 0.0f) { return {rec::kDrawingEndMark, Bits(widthMm)}; }

// One record pair: the count record (n, default the number of entries) and
// the pair record of the entries.
inline std::string Pair(const std::vector<Entry>& entries, int n = -1) {
  std::string count, data;
  rec::put_i16(count, static_cast<std::int16_t>(n < 0 ? static_cast<int>(entries.size()) : n));
  for (const Entry& e : entries) {
    rec::put_u32(data, e.x);
    rec::put_u32(data, e.y);
  }
  return rec::frame_record(count.data(), count.size()) + rec::frame_record(data.data(), data.size());
}
inline std::string Drawing(const std::string& pairs) { return "\x4B" + pairs + "\x82"; }
// Two plain segments, pens 1 and 2.
inline std::string TwoSegments() {
  return Drawing(Pair({P(1, 2), P(30, 40), Attr(0, 1), End()}) + Pair({P(5, 5), P(9, 9), Attr(0, 2), End()}));
}

// Entities of a database in the order they were added (the list holds the
// newest first): kind byte and bytes.
struct Ent {
  std::uint8_t kind;
  std::string bytes;
  template <typename T>
  T get(size_t off) const {
    return plotbytes::Get<T>(bytes, off);
  }
  entity_header h() const {
    entity_header x{};
    std::memcpy(&x, bytes.data(), std::min(bytes.size(), sizeof x));
    return x;
  }
};
inline std::vector<Ent> Entities(const list_db* db) {
  std::vector<Ent> out;
  plotbytes::ForEachItem(db, [&](obj_handle item, std::uint8_t kind) {
    out.insert(out.begin(), Ent{kind, plotbytes::CopyEntity(item)});
  });
  return out;
}

// Reads `drawing` (and `ppb` when not empty) from files in `dir`.
inline int ReadBytes(const std::string& dir, const std::string& drawing, const std::string& ppb, list_db* db,
                     std::int32_t flag) {
  std::string d = psys::join_path(dir, "in.i"), c = psys::join_path(dir, "in.ppb");
  psys::write_file(d, drawing);
  if (!ppb.empty()) psys::write_file(c, ppb);
  std::FILE* f = psys::open_file(d, "rb");
  std::FILE* p = ppb.empty() ? nullptr : psys::open_file(c, "rb");
  int rc = ReadDrawingFile(f, p, db, flag);
  if (f) std::fclose(f);
  if (p) std::fclose(p);
  return rc;
}

} // namespace docfx
