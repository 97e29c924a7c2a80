// Filling side of the drawing writer: naqpr, perev and the point buffer.
#include "companions/stebbon/stebbon_state.h"

#include <algorithm>
#include <cstring>

extern "C" {
std::int16_t stebbon_MMM = 0;
StebbonBuffer stebbon_kkk = {};
}

namespace stebbon {

namespace {
constexpr std::size_t kMaxName = 256;
}

Writer& writer() {
  static Writer w;
  return w;
}

void bufwr() {
  StebbonBuffer& b = stebbon_kkk;
  Spills& s = writer().spills;
  if (b.current < 1 || static_cast<std::size_t>(b.current) > s.count() + 1) return;
  // Buffers are stored in order; storing an earlier one again drops those after it.
  const std::size_t at = s.starts[static_cast<std::size_t>(b.current - 1)];
  s.starts.resize(static_cast<std::size_t>(b.current));
  const int n = b.count < 0 ? 0 : b.count > kStebbonBufferEntries ? kStebbonBufferEntries : b.count;
  const std::size_t end = at + 2 * static_cast<std::size_t>(n);
  if (s.entries.size() < end) s.entries.resize(std::max(end, s.entries.size() + s.entries.size() / 4));
  std::uint32_t* to = s.entries.data() + at;
  for (int i = 0; i < n; ++i, to += 2) {
    to[0] = b.x[i];
    to[1] = b.y[i];
  }
  s.starts.push_back(end);
  if (b.highest < b.current) b.highest = b.current;
}

void bufrd() {
  StebbonBuffer& b = stebbon_kkk;
  const Spills& s = writer().spills;
  if (b.current > b.highest || b.current < 1 || static_cast<std::size_t>(b.current) > s.count()) {
    b.count = 0;
    std::memset(b.x, 0, sizeof b.x);
    std::memset(b.y, 0, sizeof b.y);
    return;
  }
  const std::size_t from = s.starts[static_cast<std::size_t>(b.current - 1)];
  const int n = static_cast<int>((s.starts[static_cast<std::size_t>(b.current)] - from) / 2);
  b.count = n;
  for (int i = 0; i < n; ++i) {
    b.x[i] = s.entries[from + 2 * static_cast<std::size_t>(i)];
    b.y[i] = s.entries[from + 2 * static_cast<std::size_t>(i) + 1];
  }
}

void bufnxt() {
  bufwr();
  stebbon_kkk.current += 1;
  bufrd();
  stebbon_kkk.highest = stebbon_kkk.current;
}

std::int32_t finish() {
  Writer& w = writer();
  std::int32_t rc = w.file.commit();
  w.active = false;
  w.spills.clear();
  return rc;
}

} // namespace stebbon

using namespace stebbon;

extern "C" std::int32_t stebbon_naqpr(const char* name) {
  Writer& w = writer();
  // A drawing left unfinished is written out first rather than lost.
  if (w.active) stebbon_crinpf();
  stebbon_kkk.count = 0;
  stebbon_kkk.current = 1;
  stebbon_kkk.highest = 0;
  stebbon_MMM = 5;
  w.spills.clear();
  w.failure = 0;

  // A name that does not end within 256 characters is refused rather than
  // cut: a cut name would write some other file.
  std::size_t len = name ? strnlen(name, kMaxName + 1) : 0;
  if (!name || len == 0 || len > kMaxName) {
    w.failure = rec::kBadArgument;
    return w.failure;
  }
  int rc = w.file.open(std::string_view(name, len));
  if (rc != rec::kOk) {
    w.failure = rc;
    return rc;
  }
  w.active = true;
  bufrd();
  return 0;
}

extern "C" std::int32_t stebbon_perev(const float* x, const float* y, std::int16_t n, std::int16_t kind,
                                      std::int16_t pen, std::int16_t ltype, float width) {
  Writer& w = writer();
  if (!w.active) return w.failure ? w.failure : rec::kNotOpen;
  if (n < 1 || !x || !y) return rec::kBadArgument;
  StebbonBuffer& b = stebbon_kkk;

  const int chunk = n < kStebbonChunk ? n : kStebbonChunk;
  const bool last = n <= kStebbonChunk;
  // An item that does not fit the rest of the buffer starts a fresh one, so
  // items of up to 509 points never straddle two buffers.
  if (b.count >= kStebbonBufferEntries || b.count + n + 2 > kStebbonBufferEntries) bufnxt();
  // Only a caller that breaks the calling order can get here with too little
  // room left; a fresh buffer always holds a chunk and its closing pairs.
  if (b.count + chunk + (last ? 2 : 0) > kStebbonBufferEntries) bufnxt();

  for (int j = 0; j < chunk; ++j) {
    std::memcpy(&b.x[b.count], &x[j], 4);
    std::memcpy(&b.y[b.count], &y[j], 4);
    ++b.count;
  }
  if (last) {
    const float fkind = static_cast<float>(kind);
    std::memcpy(&b.x[b.count], &fkind, 4);
    const auto attr = static_cast<std::uint16_t>(ltype * 256 + pen);
    b.y[b.count] = attr | 0x01000000u;
    ++b.count;
    b.x[b.count] = kStebbonEndMark;
    std::memcpy(&b.y[b.count], &width, 4);
    ++b.count;
  }
  return 0;
}
