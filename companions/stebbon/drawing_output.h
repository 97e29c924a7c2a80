// Where a drawing's bytes go while it is written. The new drawing is written
// into a temporary file beside the old one and renamed over it only when it
// is complete, so a failure or a crash at any point leaves the old drawing
// as it was. Output is framed as segmented records straight into a buffer of
// fixed size, written 64 KiB at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace stebbon {

class DrawingOutput {
public:
  DrawingOutput() = default;
  DrawingOutput(const DrawingOutput&) = delete;
  DrawingOutput& operator=(const DrawingOutput&) = delete;
  ~DrawingOutput() { abandon(); }

  // Checks that the drawing can be written and creates its temporary; the
  // drawing itself is not touched. 0 or a record-file error code.
  int open(std::string_view name);
  bool is_open() const { return fd_ >= 0; }
  // One record pair: the count record n, then n entries, X and Y in turn.
  void write_pairs(const std::uint32_t* xy, int n);
  // Ends the file and puts it in the drawing's place. 0, or the first
  // failure; after a failure the old drawing is left as it was.
  int commit();
  // Forgets the new drawing; the old one stays.
  void abandon();

private:
  void put(const void* data, std::size_t n);
  void flush();
  int fail(int code);

  int fd_ = -1;
  bool replace_ = false; // a temporary is renamed over the target at the end
  std::string target_, temp_;
  int error_ = 0;
  std::size_t used_ = 0;
  static constexpr std::size_t kBufferBytes = 64 << 10;
  unsigned char buf_[kBufferBytes];
};

} // namespace stebbon
