// The items of a drawing file as the readers of drawings take them apart:
// the attribute and end pairs of an item decoded, the floats of an entry, and
// one text record of the .ppb companion read within the bytes it has left.
// The drawing reader and the component viewer's preview share these, so a
// file is understood the same way wherever it is shown.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "companions/common/drawing_records.h"

namespace drawitems {

// The decoded attribute and end pairs of an item.
struct ItemHead {
  int kind = -1;              // -1 for a kind that is no number
  std::int32_t pen = 0;       // after taking off 10 (closed) and 8; may still lie outside 0..7
  std::int32_t lineType = 0;
  bool closed = false;
  float widthMm = 0.0f;       // as stored in the end pair
  double width = 0.0;         // micrometres
};

float EntryX(const rec::DrawingEntry& e);
float EntryY(const rec::DrawingEntry& e);

ItemHead DecodeHead(const rec::DrawingEntry& attr, const rec::DrawingEntry& end);

// Contacts: the kind 77 (the element's first) and 100 and above.
inline bool IsContactKind(int kind) { return kind == 77 || kind >= 100; }

// Bytes of the companion's record for a text of `len` characters: the 120-byte
// head and the text record of len + 56 bytes.
inline std::uint64_t TextRecordBytes(std::uint32_t len) { return 120ull + 56ull + len; }

// Reads the next text of the companion: its count into `len` and its record
// (TextRecordBytes(len) bytes) into `entity`. False, with the stream left
// where it stopped, when the companion ends before the record does: a count
// is never believed beyond the bytes the file still has.
bool ReadCompanionText(std::FILE* companion, std::vector<char>& entity, std::uint32_t& len);

} // namespace drawitems
