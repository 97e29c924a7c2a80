#include "editor/document/Dump.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "editor/document/DrawingWriter.h"
#include "editor/document/ListNumberOrder.h"
#include "editor/document/PlotEntityBytes.h"
#include "editor/document/WorkFiles.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

using namespace plotbytes;

namespace {

bool is_live(std::uint8_t kind) { return kind <= kEllArc && kind != kPair && kind != kDeleted; }

// The byte offsets used here are the store's entity layouts.
static_assert(offsetof(entity_header, mark) == kMark && offsetof(entity_header, role) == kRole &&
              offsetof(entity_header, owner_index) == kOwnerIndex && offsetof(entity_header, ref1) == kRef1 &&
              sizeof(entity_header) == kHeaderSize);
static_assert(sizeof(plot_arc) == kArcSize && sizeof(plot_circle) == kCircleSize &&
              sizeof(plot_ellip) == kEllipseSize && sizeof(plot_segment) == kSegmentSize &&
              sizeof(plot_trellip) == kEllArcSize);
static_assert(offsetof(plot_polyline, pl) == kPolyClosed && offsetof(plot_text, t) == kTextRecord);

// Dumps go through a buffer of fixed size, so a commit costs no memory that
// grows with the drawing and no page faults of fresh allocations.
constexpr std::size_t kBlock = 64 << 10;

// The old bytes are written over and the file is cut to its new length at
// the end (DumpOut::finish): rewriting pages the file already has costs far
// less than dropping them all and allocating them again.
int open_for_writing(const std::string& path) {
  // Raw calls: the file system's own bytes of the name.
  return ::open(psys::native_path(path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
}

// Where a dump goes: a string, or a file written a block at a time.
class DumpOut {
public:
  explicit DumpOut(std::string* s) : str_(s) {}
  explicit DumpOut(int fd) : fd_(fd), buf_(kBlock) {}

  void put(const void* data, std::size_t n) {
    if (n <= kBlock - used_ && !str_) { // the common case: the piece fits the block
      std::memcpy(buf_.data() + used_, data, n);
      used_ += n;
      if (used_ == kBlock) flush();
      return;
    }
    putSlow(data, n);
  }
  void zeros(std::size_t n) {
    if (n <= kBlock - used_ && !str_) {
      std::memset(buf_.data() + used_, 0, n);
      used_ += n;
      if (used_ == kBlock) flush();
      return;
    }
    static const char zero[64] = {};
    for (; n > sizeof zero; n -= sizeof zero) put(zero, sizeof zero);
    put(zero, n);
  }
  // Bytes [from, from + n) of an entity of `size` stored bytes; what lies
  // beyond the stored bytes is written as zeros.
  void range(const char* e, std::size_t size, std::size_t from, std::size_t n) {
    std::size_t have = from < size ? std::min(n, size - from) : 0;
    if (have) put(e + from, have);
    if (n > have) zeros(n - have);
  }
  // Writes what is left and cuts the file where the dump ends; after a
  // failed write it is still cut there, so no byte of the old dump is left
  // behind what was written.
  bool finish() {
    if (fd_ < 0) return ok_;
    flush();
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
      const off_t end = ::lseek(fd_, 0, SEEK_CUR);
      if ((end < 0 || (end < st.st_size && ::ftruncate(fd_, end) != 0)) && ok_) {
        ok_ = false;
        error_ = errno;
      }
    }
    return ok_;
  }
  int error() const { return error_; } // errno of the first failed write
  // The block's bytes from `from` on, and how many blocks went out so far:
  // bytes put since a mark are still in the block when no block went out.
  std::string_view since(std::size_t from) const { return std::string_view(buf_.data() + from, used_ - from); }
  std::size_t used() const { return used_; }
  std::uint64_t blocks() const { return blocks_; }

private:
  void putSlow(const void* data, std::size_t n) {
    if (str_) {
      str_->append(static_cast<const char*>(data), n);
      return;
    }
    auto p = static_cast<const char*>(data);
    while (n > 0) {
      std::size_t room = kBlock - used_;
      std::size_t k = n < room ? n : room;
      std::memcpy(buf_.data() + used_, p, k);
      used_ += k;
      p += k;
      n -= k;
      if (used_ == kBlock) flush();
    }
  }
  void flush() {
    std::size_t done = 0;
    while (ok_ && done < used_) {
      ssize_t w = ::write(fd_, buf_.data() + done, used_ - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok_ = false;
        error_ = w < 0 ? errno : ENOSPC;
      } else {
        done += static_cast<std::size_t>(w);
      }
    }
    used_ = 0;
    ++blocks_;
  }

  std::string* str_ = nullptr;
  int fd_ = -1;
  std::vector<char> buf_;
  std::size_t used_ = 0;
  bool ok_ = true;
  int error_ = 0;
  std::uint64_t blocks_ = 0;
};

// The entity's bytes are read straight from the store and written at once:
// nothing calls the store between the two.
void dump_entity(DumpOut& out, obj_handle item, std::uint8_t kind) {
  static const char kNothing[1] = {};
  std::size_t size = vx_get_boxed_obj_size(item);
  const char* e = static_cast<const char*>(vx_get_obj_data_ptr(item));
  if (!e) e = kNothing, size = 0; // written as zeros, as a record of nothing
  if (std::size_t fixed = FixedSize(kind)) return out.range(e, size, 0, fixed);
  if (kind == kPolyline) {
    std::uint32_t n = Get<std::uint32_t>(std::string_view(e, size), kPolyCount);
    std::size_t room = size > kPolyPoints ? (size - kPolyPoints) / 16 : 0;
    if (n > room) n = static_cast<std::uint32_t>(room); // never read past the stored record
    out.put(&n, 4);
    out.range(e, size, 0, kHeaderSize);
    out.range(e, size, kPolyClosed, 4);
    if (n) out.put(e + kPolyPoints, 16 * std::size_t{n});
    return;
  }
  // Text: its length, then the entity up to the end of its characters.
  std::uint32_t len = Get<std::uint32_t>(std::string_view(e, size), kTextLen);
  std::size_t room = size > kTextChars + 4 ? size - kTextChars - 4 : 0;
  if (len > room) len = static_cast<std::uint32_t>(room);
  out.put(&len, 4);
  out.range(e, size, 0, kTextLen);
  out.put(&len, 4);
  out.range(e, size, kTextLen + 4, kTextRecord + kTextRecordFixed + len - (kTextLen + 4));
}

bool is_marker(obj_handle item, std::uint8_t kind) {
  return (kind == kSegment || kind == kPolyline) && GetHeaderWord(item, kRole) == kRoleMarker;
}

// The last item of the list the undo snapshot was written from: the item a
// commit since then has put at the head.
obj_handle g_snapshotLast = vx_null_handle();

// The dump's walk, at most `limit` live entities. With `purge` (the undo
// snapshot) every marker is deleted as it is met, lowering `limit`, and the
// rest is dumped as it would be after a separate purge. A marker met late
// lowers a limit that already let earlier items through: false when that
// changed which items a separate purge and dump would have written (the
// caller then dumps again from the purged database).
bool dump_walk(const list_db* db, int& limit, DumpOut& out, bool purge, obj_handle* lastItem = nullptr) {
  int written = 0;
  int lastPut = -1; // `written` before the last item put out
  bool stop = false;
  ForEachItem(db, [&](obj_handle item, std::uint8_t kind) {
    if (lastItem) *lastItem = item;
    if (purge && is_marker(item, kind)) {
      MarkDeleted(item);
      kind = kDeleted;
      --limit;
    }
    if (stop || (limit >= 0 && written >= limit)) {
      stop = true;
      return;
    }
    lastPut = written;
    out.put(&kind, 1);
    if (!is_live(kind)) return;
    dump_entity(out, item, kind);
    ++written;
  });
  const std::uint8_t end = 0xFF;
  out.put(&end, 1);
  if (limit < 0) return !stop;
  return lastPut < limit;
}

void dump_db(const list_db* db, int maxEntities, DumpOut& out) { dump_walk(db, maxEntities, out, false); }

// The end mark written, the dump flushed and its file closed; false with the
// errno of the first failure when any of them failed.
bool EndDumpFile(DumpOut& out, int fd, int& error) {
  const std::uint8_t end = 0xFF;
  out.put(&end, 1);
  bool written = out.finish();
  error = out.error();
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  return written;
}

// Where a dump is read from: a string, or a file read a block at a time.
// take(n) hands out the next n bytes in one piece (null when the stream ends
// first); they stay valid until the next take.
class DumpIn {
public:
  explicit DumpIn(std::string_view s) : data_(s.data()), end_(s.size()), total_(s.size()) {}
  DumpIn(int fd, std::uint64_t size) : fd_(fd), buf_(kBlock), total_(size) {}

  const char* take(std::size_t n) {
    if (fd_ < 0) {
      if (end_ - pos_ < n) return nullptr;
      const char* p = data_ + pos_;
      pos_ += n;
      consumed_ += n;
      return p;
    }
    if (end_ - pos_ < n && !fill(n)) return nullptr;
    const char* p = buf_.data() + pos_;
    pos_ += n;
    consumed_ += n;
    return p;
  }
  // Bytes of the stream not yet taken.
  std::uint64_t left() const { return total_ > consumed_ ? total_ - consumed_ : 0; }
  std::uint64_t consumed() const { return consumed_; }
  bool failed() const { return failed_; }

private:
  bool fill(std::size_t n) {
    std::size_t have = end_ - pos_;
    std::memmove(buf_.data(), buf_.data() + pos_, have);
    pos_ = 0;
    end_ = have;
    if (buf_.size() < n) buf_.resize(n); // one item larger than a block
    while (end_ < n) {
      ssize_t r = ::read(fd_, buf_.data() + end_, buf_.size() - end_);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) failed_ = true;
      if (r <= 0) return false;
      end_ += static_cast<std::size_t>(r);
    }
    return true;
  }

  int fd_ = -1;
  const char* data_ = nullptr;
  std::vector<char> buf_;
  std::size_t pos_ = 0, end_ = 0;
  std::uint64_t total_ = 0, consumed_ = 0;
  bool failed_ = false;
};

// The stored size of an entity of `kind` whose bytes at e reach at least
// its count of points or characters.
std::uint64_t entity_size(std::uint8_t kind, const char* e) {
  if (std::size_t fixed = FixedSize(kind)) return fixed;
  std::uint32_t n = 0;
  if (kind == kPolyline) {
    std::memcpy(&n, e + kPolyCount, 4);
    return kPolyPoints + 16 * std::uint64_t{n};
  }
  std::memcpy(&n, e + kTextLen, 4);
  return kTextRecord + kTextRecordFixed + std::uint64_t{n};
}

// True when the reload would make of the item's dump an entity of the same
// type and the same bytes, and nothing but the list holds the item.
bool reloadsAsItself(obj_handle pair, obj_handle item, std::uint8_t kind) {
  if (vx_get_obj_ptr(pair)->refcount != 1) return false;
  const obj_cell* c = vx_get_obj_ptr(item);
  if (c->refcount != 1 || c->form != VX_BOXED || c->type != vx_make_type(VXPL_FAMILY, kind)) return false;
  const std::uint64_t size = c->payload.boxed.size;
  if (std::size_t fixed = FixedSize(kind)) return size == fixed;
  // A polyline or a text holding exactly its points or characters.
  const char* e = static_cast<const char*>(vx_get_obj_data_ptr(item));
  return e && size >= (kind == kPolyline ? kPolyPoints : kTextChars) && size == entity_size(kind, e);
}

// The drawing an Undo replaces: its items are written over by the
// snapshot's entities of the same size, so that the snapshot takes the
// memory the drawing leaves, while that is still in the cache, and costs no
// allocation. Items taken off the old list whose size the stream does not
// want yet wait, a few of each size, for an entity of their size; the order
// of the two lists need not agree (a commit between the snapshot and the
// Undo reverses it).
class OldItems {
public:
  explicit OldItems(list_db* old) : old_(old) {}
  ~OldItems() {
    for (Parked& p : parked_)
      for (obj_handle pair : p.pairs) vx_untie_obj(pair);
  }
  OldItems(const OldItems&) = delete;
  OldItems& operator=(const OldItems&) = delete;

  // Puts the entity at e, of `kind`, at the head of db in an old item of its
  // size; false when none is to be had (the caller adds it anew).
  bool take(list_db* db, std::uint8_t kind, const char* e) {
    const std::uint64_t size = entity_size(kind, e);
    for (Parked& p : parked_)
      if (p.size == size && !p.pairs.empty()) {
        const obj_handle pair = p.pairs.back();
        p.pairs.pop_back();
        return reuse(db, pair, kind, e, size);
      }
    // A few items of the old list are looked at; the others stay for later
    // entities, or are released at the end.
    for (int look = 0; look < kLook; ++look) {
      const obj_handle pair = takeHead();
      if (vx_is_null(pair)) return false;
      const obj_handle item = vx_get_first_obj(pair);
      const obj_cell* c = vx_is_null(item) ? nullptr : vx_get_obj_ptr(item);
      if (!c || c->refcount != 1 || c->form != VX_BOXED) {
        vx_untie_obj(pair);
        continue;
      }
      if (c->payload.boxed.size == size) return reuse(db, pair, kind, e, size);
      park(pair, c->payload.boxed.size);
    }
    return false;
  }

private:
  static constexpr int kLook = 4;
  static constexpr std::size_t kSizes = 16, kPerSize = 256;
  struct Parked {
    std::uint64_t size;
    std::vector<obj_handle> pairs;
  };

  // The old list's head pair, linked to nothing, holding its item; null when
  // the list is at its end. A pair something else holds too keeps its link
  // to the rest and is left to its other holder.
  obj_handle takeHead() {
    for (;;) {
      const obj_handle head = old_->head;
      if (vx_is_null(head) || vx_get_obj_type(head) != old_->pair_type) return vx_null_handle();
      if (vx_get_obj_ptr(head)->refcount == 1) return vx_list_db_take_head(old_);
      const obj_handle rest = vx_get_second_obj(head);
      vx_tie_obj(rest);
      old_->head = rest;
      vx_untie_obj(head);
    }
  }

  void park(obj_handle pair, std::uint64_t size) {
    for (Parked& p : parked_)
      if (p.size == size) {
        if (p.pairs.size() < kPerSize) return p.pairs.push_back(pair);
        return (void)vx_untie_obj(pair);
      }
    if (parked_.size() < kSizes) return parked_.push_back({size, {pair}});
    vx_untie_obj(pair);
  }

  // Nothing else holds the item and it has the entity's size: its bytes and
  // type written over give what adding the entity gives.
  static bool reuse(list_db* db, obj_handle pair, std::uint8_t kind, const char* e, std::uint64_t size) {
    const obj_handle item = vx_get_first_obj(pair);
    vx_get_obj_ptr(item)->type = vx_make_type(VXPL_FAMILY, kind);
    std::memcpy(vx_get_obj_data_ptr(item), e, static_cast<std::size_t>(size));
    vx_list_db_push_pair(db, pair);
    return true;
  }

  list_db* old_;
  std::vector<Parked> parked_;
};

// With `releasing`, each entity takes the place of an item of the list it
// holds where it can, so the drawing it replaces is never held beside it.
// Where an added entity's item lies in the stream: from its kind byte on.
struct ItemPlace {
  std::uint64_t at;
  std::uint64_t bytes;
};

DumpLoadResult load_db(list_db* db, DumpIn& in, int maxEntities, std::vector<double>& scratch,
                       OldItems* releasing = nullptr, std::vector<ItemPlace>* places = nullptr,
                       std::vector<RestoredItem>* items = nullptr) {
  DumpLoadResult r;
  // scratch: 8-aligned home of the variable kinds
  auto room = [&](std::size_t bytes) {
    if (scratch.size() * 8 < bytes) scratch.resize(bytes / 8 + 1);
    return reinterpret_cast<char*>(scratch.data());
  };
  while (in.left() > 0) {
    if (maxEntities >= 0 && r.added >= maxEntities) break;
    const std::uint64_t at = in.consumed();
    const char* k = in.take(1);
    if (!k) break;
    const std::uint8_t kind = static_cast<std::uint8_t>(*k);
    if (kind == 0xFF) break;
    if (!is_live(kind)) continue;
    const char* e = nullptr;
    bool fewPoints = false;
    if (std::size_t fixed = FixedSize(kind)) {
      e = in.take(fixed);
    } else if (kind == kPolyline) {
      const char* c = in.take(4);
      std::uint32_t n = 0;
      if (c) std::memcpy(&n, c, 4);
      const std::uint64_t points = 16 * std::uint64_t{n};
      const char* src = c && in.left() >= kHeaderSize + 4 + points ? in.take(kHeaderSize + 4 + points) : nullptr;
      if (src) { // the header, then the closed flag, then the points
        char* dst = room(kPolyPoints + (n ? points : 16));
        std::memset(dst + kPolyPoints, 0, 16);
        std::memcpy(dst, src, kHeaderSize);
        std::memcpy(dst + kPolyClosed, src + kHeaderSize, 4);
        std::memcpy(dst + kPolyCount, &n, 4);
        std::memcpy(dst + kPolyPoints, src + kHeaderSize + 4, points);
        e = dst;
        fewPoints = n < 2;
      }
    } else { // text
      const char* c = in.take(4);
      std::uint32_t len = 0;
      if (c) std::memcpy(&len, c, 4);
      const std::uint64_t bytes = kTextRecord + kTextRecordFixed + std::uint64_t{len};
      const char* src = c && in.left() >= bytes ? in.take(bytes) : nullptr;
      if (src) {
        char* dst = room(bytes);
        std::memcpy(dst, src, bytes);
        std::memcpy(dst + kTextLen, &len, 4); // the record says no more than its buffer holds
        e = dst;
      }
    }
    if (!e) { // the stream ended inside the item, or its count is larger than the rest
      r.complete = false;
      break;
    }
    if (!(releasing && releasing->take(db, kind, e)) && !vxpl_add_of_kind(db, kind, e)) {
      r.addFailed = true;
      break;
    }
    if (places) places->push_back({at, in.consumed() - at});
    if (items) items->push_back({vx_get_first_obj(db->head), kind, fewPoints}); // added at the head
    ++r.added;
  }
  return r;
}

DumpLoadResult load_db(list_db* db, DumpIn& in, int maxEntities) {
  std::vector<double> scratch;
  return load_db(db, in, maxEntities, scratch);
}

std::string errno_text() { return std::strerror(errno); }
std::string errno_text(int e) { return std::strerror(e); }

// Writes the dump of db as the file; false when it cannot be written whole.
bool write_dump(const list_db* db, const std::string& path, std::uint64_t* bytes = nullptr,
                int maxEntities = kNoEntityLimit) {
  int fd = open_for_writing(path);
  if (fd < 0) return false;
  DumpOut out(fd);
  dump_db(db, maxEntities, out);
  bool ok = out.finish();
  off_t size = ::lseek(fd, 0, SEEK_CUR);
  ok = ::close(fd) == 0 && ok;
  if (bytes) *bytes = size < 0 ? 0 : static_cast<std::uint64_t>(size);
  return ok;
}

// Reads a dump file into db; `size` receives the file's size.
bool read_dump(list_db* db, const std::string& path, int maxEntities, DumpLoadResult& r,
               std::uint64_t* size = nullptr, OldItems* releasing = nullptr,
               std::vector<ItemPlace>* places = nullptr, std::vector<RestoredItem>* items = nullptr) {
  int fd = path.empty() ? -1 : ::open(psys::native_path(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  DumpIn in(fd, static_cast<std::uint64_t>(st.st_size));
  std::vector<double> scratch;
  r = load_db(db, in, maxEntities, scratch, releasing, places, items);
  ::close(fd);
  if (size) *size = static_cast<std::uint64_t>(st.st_size);
  return !in.failed();
}

} // namespace

std::string DumpDb(const list_db* db, int maxEntities) {
  std::string s;
  DumpOut out(&s);
  dump_db(db, maxEntities, out);
  return s;
}

DumpLoadResult LoadDbFromDump(list_db* db, std::string_view stream, int maxEntities) {
  DumpIn in(stream);
  return load_db(db, in, maxEntities);
}

bool WriteDumpFile(const std::string& path, std::string_view stream) {
  std::FILE* f = psys::open_file(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(stream.data(), 1, stream.size(), f) == stream.size();
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

bool WriteSnapshotDump(list_db* db, const std::string& path, int& entityCount) {
  int fd = open_for_writing(path);
  if (fd < 0) return false;
  DumpOut out(fd);
  g_snapshotLast = vx_null_handle();
  const bool same = dump_walk(db, entityCount, out, true, &g_snapshotLast);
  bool ok = out.finish();
  ok = ::close(fd) == 0 && ok;
  if (ok && !same) return write_dump(db, path, nullptr, entityCount);
  return ok;
}

std::string HandlerPath() {
  std::string dir = workfiles::EnterDrawingFolder();
  return dir.empty() ? std::string() : workfiles::WorkFilePath(dir, workfiles::kHandlerFile);
}

bool SaveDbToHandler(const list_db* db) {
  std::string path = HandlerPath();
  if (path.empty()) {
    ShowCoreMessage("The drawing cannot be saved: the folder of \"" + g_doc.DrawingPath + "\" does not exist.");
    return false;
  }
  if (!write_dump(db, path)) {
    ShowCoreMessage("The drawing cannot be saved: \"" + path + "\" could not be written (" + errno_text() + ").");
    return false;
  }
  return true;
}

bool LoadDumpFile(list_db* db, const std::string& path, int maxEntities, DumpLoadResult* result) {
  DumpLoadResult r;
  if (!read_dump(db, path, maxEntities, r)) return false;
  if (result) *result = r;
  return !r.addFailed;
}

bool LoadDbFromHandler(list_db* db) { return LoadDumpFile(db, HandlerPath()); }

namespace {

// Turns the list of db round by relinking its pairs; the number of items.
std::size_t reverse_list(list_db* db) {
  list_db back = *db;
  back.head = db->nil;
  vx_tie_obj(back.head);
  std::size_t n = 0;
  for (; !vx_is_null(db->head) && vx_get_obj_type(db->head) == db->pair_type; ++n)
    vx_list_db_push_pair(&back, vx_list_db_take_head(db));
  const obj_handle rest = db->head;
  db->head = back.head;
  vx_untie_obj(rest);
  return n;
}

// Handler.dat of the drawing's folder opened for writing: its path in
// `path` and the descriptor, or -1 after the one message that says why.
int open_handler_for_writing(std::string& path) {
  path = HandlerPath();
  if (path.empty()) {
    ShowCoreMessage("The drawing cannot be saved: the folder of \"" + g_doc.DrawingPath + "\" does not exist.");
    return -1;
  }
  const int fd = open_for_writing(path);
  if (fd < 0)
    ShowCoreMessage("The drawing cannot be saved: \"" + path + "\" could not be written (" + errno_text() + ").");
  return fd;
}

// The old items take the restored entities in the order of their list,
// each written over by an entity of its size. A commit between the snapshot
// and the Undo turns the list round: the old list then runs against the
// snapshot's order, most entities meet an item of another size, and the
// items are parked and handed out of order, so that the restored list is
// scattered over memory and every walk of it until the next commit (the
// Undo's own drawing write first) pays in cache misses. A list that starts
// with the snapshot's last item is therefore turned round first, which gives
// most items their own entities back (a few added or deleted since only
// shift the rest, which the look-ahead absorbs). Only the order of the old
// pairs changes, which nothing but this restore sees.
void lead_with_snapshot_order(list_db* db) {
  const obj_handle last = std::exchange(g_snapshotLast, vx_null_handle());
  if (vx_is_null(last) || vx_is_null(db->head) || vx_get_obj_type(db->head) != db->pair_type ||
      !vx_handle_eq(vx_get_first_obj(db->head), last))
    return;
  // Where something else holds a pair too, its link to the rest must stay:
  // the list is left as it is.
  obj_handle stop = db->head;
  while (!vx_is_null(stop) && vx_get_obj_type(stop) == db->pair_type && vx_get_obj_ptr(stop)->refcount == 1)
    stop = vx_get_second_obj(stop);
  if (!vx_is_null(stop) && vx_get_obj_type(stop) == db->pair_type) return;
  list_db back = *db;
  back.head = stop;
  if (!vx_is_null(stop)) vx_tie_obj(stop);
  while (!vx_handle_eq(db->head, stop)) vx_list_db_push_pair(&back, vx_list_db_take_head(db));
  const obj_handle rest = db->head;
  db->head = back.head;
  if (!vx_is_null(rest)) vx_untie_obj(rest);
}

bool replace_db(list_db* db, const std::string& path, int maxEntities, DumpLoadResult* result,
                std::vector<ItemPlace>* places, std::vector<RestoredItem>* items = nullptr) {
  if (!db) return false;
  // The new items gather in a chain of their own, ending in the list's end
  // object as a loaded list does, while the old ones are released from the
  // head; what is left of the old ones goes at the end.
  list_db fresh = *db;
  fresh.head = db->nil;
  vx_tie_obj(fresh.head);
  DumpLoadResult r;
  bool read;
  {
    lead_with_snapshot_order(db);
    OldItems old(db);
    read = read_dump(&fresh, path, maxEntities, r, nullptr, &old, places, items);
  }
  const obj_handle rest = db->head;
  db->head = fresh.head;
  vx_untie_obj(rest);
  if (result) *result = r;
  return read && !r.addFailed;
}

} // namespace

bool ReplaceDbFromDumpFile(list_db* db, const std::string& path, int maxEntities, DumpLoadResult* result) {
  return replace_db(db, path, maxEntities, result, nullptr);
}

namespace {

// The compaction in one walk. Each item's dump bytes go to the file and, at
// once, through the reload into a chain of copies: the list is rebuilt from
// exactly the bytes the file holds, without holding the drawing twice and
// without reading the file again. An item the reload would give back byte
// for byte, held by nothing but the list, is its own copy: its pair is
// simply moved. Any other item is copied, and the original is kept aside
// (like an item the dump leaves out) until the file is known to be whole, so
// that a failure puts every item back as it was.
class StreamingCompaction {
public:
  explicit StreamingCompaction(list_db* db) : db_(db), fresh_(*db), one_(&bytes_) {
    // The copies end in the list's own end object, as a reloaded list would.
    fresh_.head = db->nil;
    vx_tie_obj(fresh_.head);
  }

  // Moves every item; false when the store refused a copy. The walk then
  // stops before that item and only dumps the rest, so the file is still
  // the whole drawing's dump.
  bool run(DumpOut& out) {
    while (!vx_is_null(db_->head) && vx_get_obj_type(db_->head) == db_->pair_type) {
      const obj_handle pair = db_->head;
      const obj_handle item = vx_get_first_obj(pair);
      const std::uint8_t kind = vx_type_kind(vx_get_obj_type(item));
      const std::size_t from = out.used();
      const std::uint64_t blocks = out.blocks();
      out.put(&kind, 1);
      const bool live = is_live(kind);
      if (live) dump_entity(out, item, kind);
      if (live && reloadsAsItself(pair, item, kind)) {
        moveHead(fresh_);
        ++moved_;
        continue;
      }
      if (live) {
        // The item's bytes as the file has them: still in the block, or,
        // when a block went out meanwhile, dumped once more.
        std::string_view bytes = out.since(from);
        if (out.blocks() != blocks) {
          bytes_.assign(1, static_cast<char>(kind));
          dump_entity(one_, item, kind);
          bytes = bytes_;
        }
        DumpIn in(bytes);
        DumpLoadResult r = load_db(&fresh_, in, 1, scratch_);
        if (r.added != 1) {
          dumpRest(out);
          return false;
        }
        vxpl_note_copy(item, vx_get_first_obj(fresh_.head)); // for those who keep items by handle
      }
      const obj_handle kept = keepHead();
      if (vx_is_null(kept)) {
        if (live) vx_untie_obj(takeFrom(fresh_)); // its copy goes too: the item stays where it is
        dumpRest(out);
        return false;
      }
      aside_.push_back({moved_, kept, live});
      ++moved_;
    }
    return true;
  }

  std::size_t moved() const { return moved_; }
  // True when every live item was moved as itself, none copied.
  bool movedAll() const {
    for (const Aside& a : aside_)
      if (a.copied) return false;
    return true;
  }

  // The copies become the list; what was kept aside is released.
  void commit() {
    const obj_handle rest = db_->head;
    db_->head = fresh_.head;
    fresh_.head = vx_null_handle();
    vx_untie_obj(rest);
    for (const Aside& a : aside_) vx_untie_obj(a.pair);
    aside_.clear();
  }

  // Puts every moved item back at the head, in its old place, as it was;
  // the copies are released. Allocates nothing, so it cannot fail.
  void restore() {
    list_db back = *db_;
    std::size_t next = aside_.size();
    for (std::size_t at = moved_; at-- > 0;) {
      if (next > 0 && aside_[next - 1].at == at) {
        const Aside& a = aside_[--next];
        if (a.copied) vx_untie_obj(takeFrom(fresh_));
        push(back, a.pair);
      } else {
        moveHead(fresh_, back);
      }
    }
    db_->head = back.head;
    aside_.clear();
    moved_ = 0;
    vx_untie_obj(fresh_.head);
    fresh_.head = vx_null_handle();
  }

private:
  struct Aside {
    std::size_t at;  // place in the walk
    obj_handle pair; // the pair, still holding its item, linked to nothing
    bool copied;     // a copy of the item is among the copies
  };

  // The head item is out already; the ones after it follow, so that the
  // file is still the whole drawing's dump.
  void dumpRest(DumpOut& out) const {
    bool first = true;
    ForEachItem(db_, [&](obj_handle i, std::uint8_t k) {
      if (!std::exchange(first, false)) {
        out.put(&k, 1);
        if (is_live(k)) dump_entity(out, i, k);
      }
    });
  }

  // Takes the head item off the list in a pair linked to nothing: its own
  // pair, or, when something else holds that pair too (its link to the rest
  // must then stay), a new one. Null when no new pair can be had.
  obj_handle keepHead() {
    const obj_handle pair = db_->head;
    if (vx_get_obj_ptr(pair)->refcount == 1) return takeHead();
    const obj_handle kept = vx_create_obj();
    if (vx_is_null(kept)) return kept;
    if (!vx_set_pair_obj(kept, db_->pair_type, vx_get_first_obj(pair), vx_null_handle())) {
      vx_untie_obj(kept);
      return vx_null_handle();
    }
    const obj_handle rest = vx_get_second_obj(pair);
    vx_tie_obj(rest);
    db_->head = rest;
    vx_untie_obj(pair);
    return kept;
  }

  // Pairs move between the lists by relinking alone: no count changes and
  // nothing is allocated.
  static obj_handle takeFrom(list_db& list) { return vx_list_db_take_head(&list); }
  obj_handle takeHead() { return takeFrom(*db_); }
  static void push(list_db& list, obj_handle pair) { vx_list_db_push_pair(&list, pair); }
  // Moves the head pair of db (or of `from`) to the head of `to`.
  void moveHead(list_db& to) { push(to, takeHead()); }
  static void moveHead(list_db& from, list_db& to) { push(to, takeFrom(from)); }

  list_db* db_;
  list_db fresh_; // the copies, newest first, ending in db's end object
  std::string bytes_; // an item whose block went out while it was dumped
  DumpOut one_;
  std::vector<double> scratch_;
  std::vector<Aside> aside_; // in the order of the walk
  std::size_t moved_ = 0;
};

} // namespace

namespace {

// `asThemselves`: the number of items moved, when every one was moved as
// itself (none copied), else SIZE_MAX.
bool compact_plot_db(std::size_t* asThemselves) {
  if (asThemselves) *asThemselves = SIZE_MAX;
  if (!g_doc.PlotDb) return false;
  std::string path;
  const int fd = open_handler_for_writing(path);
  if (fd < 0) return false;
  // A file that cannot be written whole, or a copy the store refuses, leaves
  // the drawing as it was.
  const std::uint64_t listsBefore = vx_list_changes();
  StreamingCompaction move(g_doc.PlotDb);
  DumpOut out(fd);
  const bool copied = move.run(out);
  int error = 0;
  const bool written = EndDumpFile(out, fd, error);
  if (!copied) {
    move.restore();
    ShowCoreMessage("The drawing cannot be rebuilt from \"" + path + "\": out of memory.");
    return false;
  }
  if (!written) {
    move.restore();
    ShowCoreMessage("The drawing cannot be saved: \"" + path + "\" could not be written (" + errno_text(error) +
                    ").");
    return false;
  }
  if (asThemselves && move.movedAll()) *asThemselves = move.moved();
  // Those who keep an index of the list by place may turn it round.
  move.commit();
  vxpl_note_reversal(g_doc.PlotDb, listsBefore);
  return true;
}

} // namespace

bool CompactPlotDb() { return compact_plot_db(nullptr); }

namespace {

// Puts out the dump of the items at `places` of the stream in `src`, the
// last first: what dumping the database they were loaded into gives. The
// items are read back in blocks from the end of the stream; false when
// reading them fails.
bool dump_items_reversed(int src, const std::vector<ItemPlace>& places, DumpOut& out) {
  std::vector<char> block(kBlock);
  for (std::size_t end = places.size(); end > 0;) {
    // The items [first, end) whose bytes fit the block (one at least).
    const std::uint64_t to = places[end - 1].at + places[end - 1].bytes;
    std::size_t first = end - 1;
    while (first > 0 && to - places[first - 1].at <= kBlock) --first;
    const std::uint64_t from = places[first].at;
    if (block.size() < to - from) block.resize(static_cast<std::size_t>(to - from));
    for (std::uint64_t got = 0; got < to - from;) {
      const ssize_t n = ::pread(src, block.data() + got, static_cast<std::size_t>(to - from - got),
                                static_cast<off_t>(from + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      got += static_cast<std::uint64_t>(n);
    }
    for (std::size_t i = end; i-- > first;) {
      const char* item = block.data() + (places[i].at - from);
      const std::size_t bytes = static_cast<std::size_t>(places[i].bytes);
      if (static_cast<std::uint8_t>(item[0]) != kText) {
        out.put(item, bytes); // the loaded entity's dump is its item, byte for byte
        continue;
      }
      // A text's record says its length as the item's count does once loaded.
      const std::size_t field = 1 + 4 + kTextLen;
      out.put(item, field);
      out.put(item + 1, 4);
      out.put(item + field + 4, bytes - field - 4);
    }
    end = first;
  }
  return true;
}

bool same_file(int a, int b) {
  struct stat sa {}, sb {};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

bool ReplacePlotDbAndCompact(const std::string& path, int maxEntities, DumpLoadResult* result, bool* compacted,
                             std::vector<RestoredItem>* items) {
  *compacted = false;
  if (items) items->clear();
  list_db* db = g_doc.PlotDb;
  // Kept from Undo to Undo: a large drawing's places cost no fresh pages.
  static std::vector<ItemPlace> places;
  places.clear();
  DumpLoadResult r;
  // The items in the order they were added, which is the list's once it is
  // turned round below.
  const bool read = replace_db(db, path, maxEntities, &r, &places, items);
  if (result) *result = r;
  if (!db || !(read || r.addFailed)) return read;
  // The items tell the list only where it is turned round below; wherever
  // the compaction runs as ever, or fails, they tell nothing.
  struct Report {
    std::vector<RestoredItem>* items;
    bool holds = false;
    ~Report() {
      if (items && !holds) items->clear();
    }
  } report{items};
  // The compaction of the database just loaded: its dump is the loaded
  // items, the newest first, and its reload gives the same items in the
  // other order. Where the items cannot be read back, the compaction runs
  // as ever.
  const int src = ::open(psys::native_path(path).c_str(), O_RDONLY | O_CLOEXEC);
  std::string handler = HandlerPath();
  if (src < 0 || handler.empty()) {
    if (src >= 0) ::close(src);
    *compacted = CompactPlotDb();
    return read;
  }
  int fd = open_for_writing(handler);
  if (fd < 0) {
    ::close(src);
    ShowCoreMessage("The drawing cannot be saved: \"" + handler + "\" could not be written (" + errno_text() + ").");
    return read;
  }
  if (same_file(src, fd)) {
    ::close(src);
    ::close(fd);
    *compacted = CompactPlotDb();
    return read;
  }
  DumpOut out(fd);
  const bool copied = dump_items_reversed(src, places, out);
  ::close(src);
  int error = 0;
  const bool written = EndDumpFile(out, fd, error);
  if (!copied) {
    *compacted = CompactPlotDb();
    return read;
  }
  if (!written) {
    ShowCoreMessage("The drawing cannot be saved: \"" + handler + "\" could not be written (" + errno_text(error) +
                    ").");
    return read;
  }
  reverse_list(db); // the reload's order: the pairs relinked, nothing copied
  report.holds = true;
  *compacted = true;
  return read;
}

namespace {

// The room of the last dump taken while reading, kept for the next one
// while it is not large: reopening a drawing then costs no fresh pages.
std::string g_keptBytes;
std::vector<std::uint64_t> g_keptStarts;
constexpr std::size_t kKeptRoomBytes = 32u << 20;

} // namespace

CompactionWhileReading::CompactionWhileReading(list_db* db, std::uint64_t fileBytes, WorkingDrawingWrite* write)
    : db_(db), write_(write), usable_(db && !vx_is_null(db->head) && vx_get_obj_type(db->head) != db->pair_type),
      keep_(Pays(fileBytes)) {
  if (!usable_ || !keep_) return;
  std::swap(bytes_, g_keptBytes);
  std::swap(starts_, g_keptStarts);
  bytes_.clear();
  starts_.clear();
  // An entity's dump is about three times its entries in the drawing file.
  bytes_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(3 * fileBytes + 64, 1ull << 32)));
}

bool CompactionWhileReading::Pays(std::uint64_t fileBytes) { return 3 * fileBytes + 64 <= kKeptRoomBytes; }

CompactionWhileReading::~CompactionWhileReading() {
  if (!keep_ || bytes_.capacity() + 8 * starts_.capacity() > kKeptRoomBytes) return;
  std::swap(bytes_, g_keptBytes);
  std::swap(starts_, g_keptStarts);
}

void CompactionWhileReading::added(list_db* db) {
  if (!usable_) return;
  const obj_handle pair = db->head;
  const obj_handle item = vx_get_first_obj(pair);
  const std::uint8_t kind = vx_type_kind(vx_get_obj_type(item));
  if (db != db_ || !is_live(kind) || !reloadsAsItself(pair, item, kind)) {
    usable_ = false;
    if (write_) write_->spoil();
    std::string().swap(bytes_);
    std::vector<std::uint64_t>().swap(starts_);
    return;
  }
  ++told_;
  if (keep_) {
    starts_.push_back(bytes_.size());
    DumpOut out(&bytes_);
    out.put(&kind, 1);
    dump_entity(out, item, kind);
  }
  if (write_) write_->entity(item, kind);
}

bool CompactionWhileReading::fallBack() {
  if (write_) write_->spoil();
  return CompactPlotDb();
}

bool CompactionWhileReading::finish() {
  if (!usable_ || g_doc.PlotDb != db_) return fallBack();
  usable_ = false;
  if (!keep_) {
    // The walk's compaction; its list is what the write was given, in
    // order, when it moved exactly the items told of, each as itself.
    std::size_t moved = 0;
    const bool ok = compact_plot_db(&moved);
    if (ok && moved != told_ && write_) write_->spoil();
    return ok;
  }
  std::string path;
  const int fd = open_handler_for_writing(path);
  if (fd < 0) return false;
  // The list must hold exactly the items told of: turned round, it is what
  // the reload of their dump gives.
  const std::uint64_t listsBefore = vx_list_changes();
  if (reverse_list(db_) != told_) {
    reverse_list(db_);
    ::close(fd);
    return fallBack();
  }
  // The dump walks the list from its head: the newest item first.
  DumpOut out(fd);
  for (std::size_t i = starts_.size(); i-- > 0;) {
    const std::uint64_t end = i + 1 < starts_.size() ? starts_[i + 1] : bytes_.size();
    out.put(bytes_.data() + starts_[i], static_cast<std::size_t>(end - starts_[i]));
  }
  int error = 0;
  if (!EndDumpFile(out, fd, error)) {
    reverse_list(db_); // the items as they were read
    ShowCoreMessage("The drawing cannot be saved: \"" + path + "\" could not be written (" + errno_text(error) +
                    ").");
    return false;
  }
  // Those who keep an index of the list by place may turn it round.
  vxpl_note_reversal(db_, listsBefore);
  return true;
}

bool CommitPlotDb() {
  if (!CompactPlotDb()) return false;
  // The model's files name entities by number, and the next edit takes
  // places in the list for numbers.
  if (g_doc.ModelRegime != 0 || g_doc.ModelFilesActive != 0) RelinkInNumberOrder(g_doc.PlotDb, g_doc.EntityCount);
  return WriteDrawingFile(g_doc.PlotDb, 0);
}
