#include "editor/document/DrawingItems.h"

#include <cmath>
#include <cstring>

namespace drawitems {

namespace {

// Bytes left in the stream from its position; -1 when unknown.
long BytesLeft(std::FILE* f) {
  long pos = std::ftell(f);
  if (pos < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(f);
  std::fseek(f, pos, SEEK_SET);
  return end < pos ? -1 : end - pos;
}

} // namespace

float EntryX(const rec::DrawingEntry& e) {
  float f;
  std::memcpy(&f, &e.x, 4);
  return f;
}

float EntryY(const rec::DrawingEntry& e) {
  float f;
  std::memcpy(&f, &e.y, 4);
  return f;
}

ItemHead DecodeHead(const rec::DrawingEntry& attr, const rec::DrawingEntry& end) {
  ItemHead h;
  const float k = EntryX(attr);
  h.kind = std::isfinite(k) && std::fabs(k) < 1e6f ? static_cast<int>(k) : -1;
  const std::int16_t word = static_cast<std::int16_t>(attr.y & 0xFFFF);
  h.lineType = word / 256;
  h.pen = word - 256 * h.lineType;
  if (h.pen >= 10) {
    h.pen -= 10;
    h.closed = true;
  }
  if (h.pen > 7) h.pen -= 8;
  h.widthMm = EntryY(end);
  h.width = static_cast<double>(h.widthMm) * 1000.0;
  return h;
}

bool ReadCompanionText(std::FILE* companion, std::vector<char>& entity, std::uint32_t& len) {
  unsigned char lenBytes[4];
  if (std::fread(lenBytes, 1, 4, companion) != 4) return false;
  len = rec::get_u32(lenBytes);
  const std::uint64_t need = TextRecordBytes(len);
  // Only a length that would make a large buffer is checked against the
  // file first: seeking to the end and back costs every text its buffer.
  constexpr std::uint64_t kSmall = 64 * 1024;
  if (need > kSmall) {
    const long left = BytesLeft(companion);
    if (left < 0 || need > static_cast<std::uint64_t>(left)) return false;
  }
  entity.assign(static_cast<std::size_t>(need), 0);
  return std::fread(entity.data(), 1, static_cast<std::size_t>(need), companion) == need;
}

} // namespace drawitems
