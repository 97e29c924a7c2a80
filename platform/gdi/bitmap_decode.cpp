/*
 * Checks a packed bitmap against the size of its block and decodes it into rows of ColorRef from
 * the top. decode_packed_dib runs check_packed_dib first and then reads the table and rows at the
 * offsets found there without testing them again, so a bound dropped from the check becomes a read
 * outside the block. Multi-byte fields are put together from single bytes, which makes the reads
 * independent of alignment and of the machine's byte order.
 */
#include "platform/gdi/bitmap_decode.h"

#include <climits>
#include <cstring>

namespace gdi {

namespace {

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::int32_t i32(const std::uint8_t* p) { return static_cast<std::int32_t>(u32(p)); }

bool fail(std::string* error, const char* what) {
  if (error) *error = what;
  return false;
}

// Channel of a masked pixel value scaled to 0..255.
unsigned channel(std::uint32_t v, std::uint32_t mask) {
  // A zero mask has no lowest set bit, and the loop below would never end on it.
  if (mask == 0) return 0;
  int shift = 0;
  while (!(mask & 1u)) {
    mask >>= 1;
    ++shift;
  }
  int bits = 0;
  while (mask & 1u) {
    mask >>= 1;
    ++bits;
  }
  // A mask of all 32 bits has no bit left above it to shift into.
  const std::uint32_t c = (v >> shift) & (bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u);
  if (bits >= 8) return c >> (bits - 8);
  // Replicate the high bits into the low ones, so full intensity stays 255.
  std::uint32_t out = 0;
  int filled = 0;
  // The 5-bit value 16 (10000) becomes 1000010000 after two rounds with filled at 10; dropping the
  // two surplus bits leaves 10000100, or 132.
  while (filled < 8) {
    out = (out << bits) | c;
    filled += bits;
  }
  return out >> (filled - 8);
}

} // namespace

std::uint32_t dib_color_count(const std::uint8_t* block, std::size_t size) {
  if (!block || size < 12) return 0;
  const std::uint32_t header = u32(block);
  std::uint16_t bits;
  if (header >= 40) {
    if (size < 40) return 0;
    // The stored count is returned as it is; check_packed_dib holds it against the bit count and
    // the block size.
    const std::uint32_t used = u32(block + 32);
    if (used != 0) return used;
    bits = u16(block + 14);
  } else {
    bits = u16(block + 10);
  }
  return bits > 8 ? 0 : (1u << bits);
}

bool check_packed_dib(const std::uint8_t* block, std::size_t size, PackedDibInfo* info, std::string* error) {
  PackedDibInfo d;
  if (!block || size < 12) return fail(error, "no header");
  d.header_size = u32(block);
  if (d.header_size == 12) {
    d.width = u16(block + 4);
    d.height = static_cast<std::int16_t>(u16(block + 6));
    d.bit_count = u16(block + 10);
    d.color_entry = 3;
  } else if (d.header_size >= 40 && d.header_size <= size) {
    d.width = i32(block + 4);
    d.height = i32(block + 8);
    d.bit_count = u16(block + 14);
    d.compression = u32(block + 16);
  } else {
    return fail(error, "header size");
  }
  switch (d.bit_count) {
  case 1: case 4: case 8: case 16: case 24: case 32: break;
  default: return fail(error, "bit count");
  }
  if (d.width <= 0) return fail(error, "width");
  // INT32_MIN has no positive counterpart, so negating it for a top-down picture would overflow.
  if (d.height == 0 || d.height == INT32_MIN) return fail(error, "height");
  d.top_down = d.height < 0;
  if (d.top_down) d.height = -d.height;
  d.colors = dib_color_count(block, size);
  if (d.bit_count <= 8 && d.colors > (1u << d.bit_count)) return fail(error, "colours");
  if (d.bit_count > 8 && d.colors > 65536u) return fail(error, "colours");
  std::size_t offset = d.header_size;
  if (d.compression == 3 && (d.bit_count == 16 || d.bit_count == 32)) {
    // The masks follow a 40-byte header; larger headers hold them inside.
    if (size < 52) return fail(error, "masks");
    for (int i = 0; i < 3; ++i) d.masks[i] = u32(block + 40 + 4 * i);
    if (d.header_size == 40) offset += 12;
  } else if (d.compression != 0) {
    return fail(error, "compression");
  } else if (d.bit_count == 16) {
    d.masks[0] = 0x7C00;
    d.masks[1] = 0x03E0;
    d.masks[2] = 0x001F;
  } else if (d.bit_count == 32) {
    d.masks[0] = 0x00FF0000;
    d.masks[1] = 0x0000FF00;
    d.masks[2] = 0x000000FF;
  }
  offset += std::size_t(d.colors) * d.color_entry;
  if (offset > size) return fail(error, "colour table");
  d.bits_offset = offset;
  // Rows are rounded up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which take 4
  // words or 16 bytes.
  d.row_bytes = ((std::size_t(d.width) * d.bit_count + 31) / 32) * 4;
  const std::size_t rows = std::size_t(d.height);
  // Dividing the remaining bytes avoids the product of rows and row size, which could overflow for
  // a huge height and pass the test.
  if (d.row_bytes != 0 && rows > (size - offset) / d.row_bytes) return fail(error, "pixel rows");
  if (info) *info = d;
  return true;
}

bool decode_packed_dib(const std::uint8_t* block, std::size_t size, Bitmap* out) {
  PackedDibInfo d;
  if (!out || !check_packed_dib(block, size, &d)) return false;
  // The table ends where the rows begin, so counting back from bits_offset also skips masks that
  // stand between a 40-byte header and the table.
  const std::uint8_t* table = block + d.bits_offset - std::size_t(d.colors) * d.color_entry;
  auto paletteColor = [&](std::uint32_t index) -> ColorRef {
    // An index beyond a short table reads black, as an unset entry would.
    if (index >= d.colors) return rgb(0, 0, 0);
    const std::uint8_t* e = table + std::size_t(index) * d.color_entry;
    // Entries are stored blue, green, red, hence the reversed indexes.
    return rgb(e[2], e[1], e[0]);
  };
  Bitmap b;
  b.width = d.width;
  b.height = d.height;
  b.pixels.assign(std::size_t(d.width) * std::size_t(d.height), 0);
  for (std::int32_t y = 0; y < d.height; ++y) {
    // In a bottom-up picture of 3 rows, output row 0 reads stored row 2.
    const std::int32_t stored = d.top_down ? y : d.height - 1 - y;
    const std::uint8_t* row = block + d.bits_offset + std::size_t(stored) * d.row_bytes;
    ColorRef* dst = b.pixels.data() + std::size_t(y) * std::size_t(d.width);
    for (std::int32_t x = 0; x < d.width; ++x) {
      switch (d.bit_count) {
      // The leftmost pixel is in the highest bit: x = 0 shifts by 7 and x = 7 by 0. With 4 bits
      // the even x takes the upper half of the byte.
      case 1: dst[x] = paletteColor((row[x >> 3] >> (7 - (x & 7))) & 1u); break;
      case 4: dst[x] = paletteColor((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15u); break;
      case 8: dst[x] = paletteColor(row[x]); break;
      case 16: {
        const std::uint32_t v = u16(row + 2 * x);
        dst[x] = rgb(channel(v, d.masks[0]), channel(v, d.masks[1]), channel(v, d.masks[2]));
        break;
      }
      case 24: dst[x] = rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
      case 32: {
        const std::uint32_t v = u32(row + 4 * x);
        dst[x] = rgb(channel(v, d.masks[0]), channel(v, d.masks[1]), channel(v, d.masks[2]));
        break;
      }
      default: break;
      }
    }
  }
  *out = std::move(b);
  return true;
}

} // namespace gdi
