// The tracing picture: a .bmp file kept as one packed bitmap in memory and
// copied onto the main window after the drawing, 40 device pixels below its
// top. file_base and TextOpen are the small read-only files it loads through.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace gdi {
class DeviceContext;
}

class file_base {
public:
  file_base();
  virtual ~file_base();
  virtual void Reserved1() {}
  // Bytes read; -1 when no file is open. A failed read or a read of nothing
  // closes the file and gives -1.
  virtual long Read(void* buffer, long count);
  virtual void Reserved2() {}
  // Opens an existing file for reading only; a failure leaves none open.
  void Open(const char* name);
  // The open file's size in bytes; -1 when none is open.
  long Size();
  bool IsOpen() const { return *handle_ != nullptr; }

protected:
  void Close();
  // The heap cell holding the open stream (null when none is open).
  std::FILE** handle_;
};

class TextOpen : public file_base {
public:
  explicit TextOpen(const char* name);
  ~TextOpen() override;
  long Read(void* buffer, long count) override;
};

class RBitmap {
public:
  virtual ~RBitmap();
  // 1 when a picture was loaded; 0 leaves nothing loaded (the picture
  // loaded before is released either way). The header and the extent of the
  // pixel rows are checked, so a draw never reads past the block.
  int LoadFile(const char* name);
  // 1 when the picture was copied to device (0, 40) of the context.
  int Draw(gdi::DeviceContext& dc);
  void Free();
  bool Loaded() const { return !picture_.empty(); }
  // Colour count of a bitmap information header (of `size` bytes).
  static std::uint32_t ColorCount(const std::uint8_t* header, std::size_t size);
  std::uint32_t ColorTableSize() const { return colorTableSize_; }
  const std::vector<std::uint8_t>& Picture() const { return picture_; }

private:
  std::vector<std::uint8_t> picture_; // header, colour table and bits
  std::uint32_t colorTableSize_ = 0;
};

// The one tracing picture of the editor.
extern RBitmap BackgroundBitmap;
