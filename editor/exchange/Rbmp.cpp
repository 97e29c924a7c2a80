/*
 * Loads a .bmp file into memory as a packed bitmap and paints it on a device context. LoadFile
 * reads the 14-byte file header through a TextOpen, takes the rest of the file as one block and
 * keeps it only once the check has passed. Draw decodes that block afresh on each call.
 */
#include "editor/exchange/Rbmp.h"

#include <new>

#include "platform/gdi/bitmap_decode.h"
#include "platform/gdi/device_context.h"
#include "platform/sys/sys.h"

RBitmap BackgroundBitmap;

// ---- files ----------------------------------------------------------------------

file_base::file_base() : handle_(new std::FILE*(nullptr)) {}

file_base::~file_base() {
  Close();
  delete handle_;
}

void file_base::Close() {
  if (*handle_) std::fclose(*handle_);
  *handle_ = nullptr;
}

void file_base::Open(const char* name) {
  Close();
  if (name && psys::file_exists(name)) *handle_ = psys::open_file(name, "rb");
}

long file_base::Read(void*, long) { return -1; }

long file_base::Size() {
  if (!*handle_) return -1;
  // The position is restored below, so LoadFile can ask for the size between two reads and go on
  // at byte 14.
  const long here = std::ftell(*handle_);
  if (std::fseek(*handle_, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(*handle_);
  std::fseek(*handle_, here, SEEK_SET);
  return size;
}

TextOpen::TextOpen(const char* name) { Open(name); }

TextOpen::~TextOpen() { Close(); }

long TextOpen::Read(void* buffer, long count) {
  if (!*handle_) return -1;
  if (count <= 0) {
    Close();
    return -1;
  }
  const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(count), *handle_);
  // End of file and a read error both end here; closing makes later reads and Size() give -1 too.
  if (got == 0) {
    Close();
    return -1;
  }
  return static_cast<long>(got);
}

// ---- the picture ------------------------------------------------------------------

RBitmap::~RBitmap() = default;

void RBitmap::Free() {
  // Swapping with an empty vector releases the memory, which clear() need not do.
  std::vector<std::uint8_t>().swap(picture_);
  colorTableSize_ = 0;
}

std::uint32_t RBitmap::ColorCount(const std::uint8_t* header, std::size_t size) {
  return gdi::dib_color_count(header, size);
}

int RBitmap::LoadFile(const char* name) {
  TextOpen file(name);
  Free();
  std::uint8_t head[14];
  if (file.Read(head, 14) != 14 || head[0] != 'B' || head[1] != 'M') return 0;
  const long size = file.Size();
  if (size <= 14) return 0;
  std::vector<std::uint8_t> block;
  try {
    block.resize(static_cast<std::size_t>(size - 14));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  std::size_t have = 0;
  // A read may deliver less than asked, so this repeats until the block is full.
  while (have < block.size()) {
    const long got = file.Read(block.data() + have, static_cast<long>(block.size() - have));
    if (got <= 0) return 0;
    have += static_cast<std::size_t>(got);
  }
  // A header that lies about the picture, or rows beyond the block, load
  // nothing: the draw could not show them without reading past the block.
  if (!gdi::check_packed_dib(block.data(), block.size(), nullptr)) return 0;
  // Four bytes per colour: 256 colours give 1024.
  colorTableSize_ = ColorCount(block.data(), block.size()) * 4;
  picture_ = std::move(block);
  return 1;
}

int RBitmap::Draw(gdi::DeviceContext& dc) {
  if (picture_.empty()) return 0;
  gdi::Bitmap bitmap;
  if (!gdi::decode_packed_dib(picture_.data(), picture_.size(), &bitmap)) return 0;
  // bit_blt is given logical coordinates, so the fixed device point is converted through the
  // context's current mapping.
  const gdi::Point at = dc.dp_to_lp(gdi::Point{0, 40});
  return dc.bit_blt(at.x, at.y, bitmap) ? 1 : 0;
}
