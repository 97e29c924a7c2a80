// Packed device-independent bitmaps: the information header, the colour
// table and the pixel rows as they follow the 14-byte file header of a .bmp
// file, checked and decoded into a Bitmap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gdi/gdi_types.h"

namespace gdi {

// What the header says, once it passed the checks.
struct PackedDibInfo {
  std::uint32_t header_size = 0;  // 12 (core) or 40 and more
  std::int32_t width = 0;
  std::int32_t height = 0;        // rows; the picture is stored bottom-up unless top_down
  bool top_down = false;
  std::uint16_t bit_count = 0;    // 1, 4, 8, 16, 24 or 32
  std::uint32_t compression = 0;  // 0 plain, 3 bit fields (16 and 32 bits)
  std::uint32_t colors = 0;       // entries of the colour table
  std::uint32_t color_entry = 4;  // bytes per entry: 3 in a core header
  std::uint32_t masks[3] = {0, 0, 0}; // red, green, blue of 16- and 32-bit pixels
  std::size_t bits_offset = 0;    // where the rows start in the block
  std::size_t row_bytes = 0;      // one row, padded to 4 bytes
};

// The colour count of a header: a non-zero colours-used field of a header of
// at least 40 bytes; otherwise 2^bits for up to 8 bits per pixel, else 0.
// 0 when the block is too short to hold the fields read.
std::uint32_t dib_color_count(const std::uint8_t* block, std::size_t size);

// Checks a packed bitmap: a known header size inside the block, a bit count
// of 1, 4, 8, 16, 24 or 32, no more colours than the bit count allows, a
// positive width, a non-zero height, an uncompressed (or bit-field) layout,
// and pixel rows that lie inside the block. False with `error` naming the
// first check that failed.
bool check_packed_dib(const std::uint8_t* block, std::size_t size, PackedDibInfo* info, std::string* error = nullptr);

// Decodes a checked packed bitmap into rows from the top.
bool decode_packed_dib(const std::uint8_t* block, std::size_t size, Bitmap* out);

} // namespace gdi
