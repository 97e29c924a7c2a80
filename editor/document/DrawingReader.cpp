#include "editor/document/DrawingReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "editor/document/DrawingItems.h"
#include "editor/document/ElementRecords.h"
#include "editor/document/NetFiles.h"
#include "editor/document/RouteTask.h"
#include "editor/document/WorkFiles.h"
#include "editor/exchange/ReadBudget.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "geometry/lumet.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace {

constexpr double kDegToRad = M_PI / 180.0;
constexpr size_t kMaxRecordEntries = 512; // what one pair record may hold
constexpr double kContactWidth = 508.0;
constexpr double kClassElement = 99999.0, kClassTwo = 99992.0, kClassOne = 99991.0;

// The element records indexed for look-ups: each record's class counts and
// the records with a range ordered by their first object. Kept with the
// model's records and grown as records are appended, so that a batch of
// reads (the view rebuild reads one file per element) does not index every
// record again for every read.
struct RecordIndex {
  std::vector<ElementRecord> records; // lines 2 .. H that are present
  // Count of each class over lines 2 .. L (inclusive) for records[L - 2].
  std::vector<std::int32_t> c9, c2, c1;
  std::vector<int> byFirst; // records with a range, by first object; equal firsts in line order
  bool sorted = true;       // their ranges ascend without overlap

  void add(const ElementRecord& r) {
    const int i = static_cast<int>(records.size());
    records.push_back(r);
    c9.push_back((c9.empty() ? 0 : c9.back()) + (r.cls == kClassElement));
    c2.push_back((c2.empty() ? 0 : c2.back()) + (r.cls == kClassTwo));
    c1.push_back((c1.empty() ? 0 : c1.back()) + (r.cls == kClassOne));
    if (!(r.first < r.last)) return;
    // After the records of equal first, as a stable sort of the lines puts it.
    const auto at = std::upper_bound(byFirst.begin(), byFirst.end(), r.first,
                                     [&](std::int32_t v, int k) { return v < records[k].first; });
    // An overlap, once there, stays: whatever lies between two overlapping
    // ranges overlaps one of them.
    if (at != byFirst.begin() && r.first < records[*std::prev(at)].last) sorted = false;
    if (at != byFirst.end() && records[*at].first < r.last) sorted = false;
    byFirst.insert(at, i);
  }

  // Index into records of the first line whose range holds n, or -1.
  int elementOf(std::int32_t n) const {
    if (sorted) {
      auto it = std::upper_bound(byFirst.begin(), byFirst.end(), n,
                                 [&](std::int32_t v, int i) { return v <= records[i].first; });
      if (it == byFirst.begin()) return -1;
      int i = *std::prev(it);
      return records[i].first < n && n <= records[i].last ? i : -1;
    }
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i].first < n && n <= records[i].last) return static_cast<int>(i);
    return -1;
  }
};
const RecordIndex kNoRecords;

// The model files of one read, loaded once; every lookup gives what a search
// of the files would give for that entity. The records and net files are
// the model look-up's, which nothing changes while a read is under way.
struct ModelContext {
  bool zapisOpen = false;
  std::int32_t H = 0;
  const RecordIndex* rec = &kNoRecords; // the records as the read began
  bool netsOpen = false;                // both net files exist and the index is sound
  const netfiles::NetIndex* index = nullptr;
  const netfiles::NetList* list = nullptr;
  bool placing = false;
};

ModelContext* g_ctx = nullptr; // the read under way

// What a read looks up in the model folder before it starts. A batch of
// reads (the view rebuild) looks once and keeps the element records up to
// date with the records its reads append.
struct ModelLookups {
  bool loaded = false;
  std::string dir;
  bool zapis = false, nvesk = false, shcepn = false, task = false;
  std::int32_t H = 0;
  std::vector<ElementRecord> records;
  netfiles::NetIndex index;
  netfiles::NetList list;
  RecordIndex indexed; // records[0 .. indexed.records.size()) indexed

  // The records indexed up to the last one appended.
  const RecordIndex& indexRecords() {
    while (indexed.records.size() < records.size()) indexed.add(records[indexed.records.size()]);
    return indexed;
  }

  void load() {
    if (pendingFrom != 0) flush();
    const bool keepBatched = batched;
    *this = ModelLookups{};
    batched = keepBatched;
    loaded = true;
    dir = workfiles::EnterModelFolder();
    auto exists = [&](const char* rel) { return !dir.empty() && psys::file_exists(workfiles::WorkFilePath(dir, rel)); };
    zapis = exists(workfiles::kZapisFile);
    nvesk = exists(workfiles::kNveskFile);
    shcepn = exists(workfiles::kShcepnFile);
    task = exists("Veskd8.dat");
    if (zapis) ReadElementRecords(H, records);
    if (nvesk && shcepn) {
      index.Load(workfiles::WorkFilePath(dir, workfiles::kNveskFile));
      list.Load(workfiles::WorkFilePath(dir, workfiles::kShcepnFile));
    }
  }
  // The record AppendElementRecord has just written after line H.
  void appended(const ElementRecord& r) {
    if (std::max<std::int32_t>(H, 1) - 1 != static_cast<std::int32_t>(records.size())) {
      loaded = false; // lines missing in the file: look again next time
      return;
    }
    zapis = true;
    H = std::max<std::int32_t>(H, 1) + 1;
    records.push_back(r);
  }

  // A batch keeps the records of its reads until it ends and writes them
  // then, each at its line, the header last (as AppendElementRecord would).
  bool batched = false;
  std::int32_t writtenH = 0; // the header the file holds
  bool defer(const ElementRecord& r) {
    if (!loaded || std::max<std::int32_t>(H, 1) - 1 != static_cast<std::int32_t>(records.size()) ||
        std::max<std::int32_t>(H, 1) >= kZapisMaxLine || !FormatZapisRecordChecked(r.first, r.last, r.cls))
      return false;
    if (pendingFrom == 0) pendingFrom = std::max<std::int32_t>(H, 1) + 1;
    appended(r);
    return true;
  }
  std::int32_t pendingFrom = 0; // the first line not yet written, 0 when none
  bool flush() {
    if (pendingFrom == 0) return true;
    const std::int32_t from = pendingFrom;
    pendingFrom = 0;
    const std::string path = workfiles::WorkFilePath(dir, workfiles::kZapisFile);
    std::FILE* f = path.empty() ? nullptr : psys::open_file(path, "r+b");
    if (!f && !path.empty()) f = psys::open_file(path, "w+b");
    if (!f) return false;
    std::string lines; // lines from .. H lie back to back
    for (std::int32_t L = from; L <= H; ++L)
      lines += *FormatZapisRecordChecked(records[L - 2].first, records[L - 2].last, records[L - 2].cls);
    bool ok = std::fseek(f, static_cast<long>(kZapisLineBytes) * (from - 1), SEEK_SET) == 0 &&
              std::fwrite(lines.data(), 1, lines.size(), f) == lines.size();
    const std::string header = FormatZapisHeader(H);
    ok = ok && std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(header.data(), 1, header.size(), f) == header.size();
    return std::fclose(f) == 0 && ok;
  }
};
ModelLookups* g_batch = nullptr;
std::int32_t g_pinCounter = 0;
std::int32_t g_lastContactOwner = 0;
std::string g_problem;
double g_ox = 0.0, g_oy = 0.0; // placing offset of the read under way

// ko_get_lunits(mm, KO_LU_MM) bit for bit: a float's 24-bit mantissa times
// 1000 (10 bits) is exact in a double, so the plain product needs none of
// the extended-precision steps, which cost a few per cent of an Open.
double length_um(float mm) { return static_cast<double>(mm) * 1000.0; }
double coord_x(float mm) { return length_um(mm) + g_ox; }
double coord_y(float mm) { return length_um(mm) + g_oy; }
using drawitems::IsContactKind;
float fx(const rec::DrawingEntry& e) { return drawitems::EntryX(e); }
float fy(const rec::DrawingEntry& e) { return drawitems::EntryY(e); }

void note_problem(std::string text) {
  if (g_problem.empty()) g_problem = std::move(text);
}

using drawitems::ItemHead;

void fill_header(entity_header& h, std::int32_t* counter, const ItemHead& item, int kind, std::int32_t flag) {
  h = entity_header{};
  ++*counter;
  h.number = *counter;
  h.pen = item.pen;
  h.line_type = item.lineType;
  h.width = item.width;
  h.mark = 1;
  if (flag != 0) ReadModelAttributes(counter, &h, static_cast<std::int16_t>(kind), flag);
}

void number_contact(entity_header& h, int kind, std::int32_t flag) {
  if (flag == 0) {
    h.role = 2;
    g_pinCounter = kind == 77 ? 0 : g_pinCounter + 1;
  } else if (kind == 77) {
    g_pinCounter = 0;
  } else {
    if (h.owner > g_lastContactOwner) g_pinCounter = 0;
    g_pinCounter = h.role == 7 ? 0 : g_pinCounter + 1;
  }
  h.ref1 = g_pinCounter;
  if (flag != 0) g_lastContactOwner = h.owner;
}

DrawingReadSink* g_sink = nullptr; // of the read under way

// The entity the adder just put at the head of db.
bool added(list_db* db, int ok) {
  if (!ok) note_problem("The drawing does not fit into memory; it was read only in part.");
  else if (g_sink) g_sink->added(db);
  return ok != 0;
}

// One record of the companion as a text entity; false when the companion
// ends inside it.
bool read_text(std::FILE* companion, std::vector<char>& entity, std::uint32_t& len) {
  if (!drawitems::ReadCompanionText(companion, entity, len)) return false;
  entity.resize(std::max<size_t>(vxpl_text_entity_size(len), entity.size()), 0);
  return true;
}

// Converts one item (points, attribute pair, end pair). False when reading
// must stop (the companion ended inside a text, or memory ran out).
bool convert_item(std::FILE* companion, std::span<const rec::DrawingEntry> item, list_db* db,
                  std::int32_t* counter, std::int32_t flag) {
  if (item.size() < 2) return true; // an end pair without its attribute pair
  const ItemHead head = drawitems::DecodeHead(item[item.size() - 2], item.back());
  const size_t p = item.size() - 2;
  auto pt = [&](size_t i) { return cpoint{coord_x(fx(item[i])), coord_y(fy(item[i]))}; };
  const int kind = head.kind;

  // The entity is built in room kept from item to item (the adders copy
  // it), not in an allocation of its own.
  static std::vector<double> buf;
  static std::vector<char> bytes;
  if (kind == 0) {
    if (p < 2) return true;
    buf.assign((vxpl_polyline_entity_size(static_cast<std::uint32_t>(p)) + 7) / 8, 0.0);
    auto* e = reinterpret_cast<plot_polyline*>(buf.data());
    fill_header(e->h, counter, head, kind, flag);
    if (e->h.role == 6) e->h.pen = 3;
    e->pl.closed = head.closed ? 1 : 0;
    e->pl.n = static_cast<std::uint32_t>(p);
    for (size_t i = 0; i < p; ++i) e->pl.p[i] = pt(i);
    return added(db, vxpl_add_polyline(db, e));
  }
  if (kind == 14 || kind == 15) {
    if (!companion) return true;
    bytes.clear();
    std::uint32_t len = 0;
    if (!read_text(companion, bytes, len)) {
      note_problem("The text file of the drawing ends inside a text's record; reading stopped there.");
      return false;
    }
    buf.assign((bytes.size() + 7) / 8, 0.0);
    std::memcpy(buf.data(), bytes.data(), bytes.size());
    auto* e = reinterpret_cast<plot_text*>(buf.data());
    const entity_header stored = e->h;
    fill_header(e->h, counter, head, kind, flag);
    e->h.pen = stored.pen;
    e->h.line_type = stored.line_type;
    e->h.width = stored.width;
    if (flag != 0 && kind == 15) e->h.owner_index = 1;
    e->t.origin.x = coord_x(static_cast<float>(e->t.origin.x));
    e->t.origin.y = coord_y(static_cast<float>(e->t.origin.y));
    e->t.height = ko_get_lunits(e->t.height, KO_LU_MM);
    e->t.len = len; // the record's own count must agree with the bytes read
    return added(db, vxpl_add_text(db, e));
  }
  if (kind == 1) {
    if (p < 3) return true;
    plot_circle e{};
    fill_header(e.h, counter, head, kind, flag);
    e.chord_angle = 1.0;
    e.c.centre = pt(2);
    e.c.r = std::hypot(length_um(fx(item[0])), length_um(fy(item[0])));
    return added(db, vxpl_add_circle(db, &e));
  }
  if (kind == 2) {
    if (p < 4) return true;
    plot_arc e{};
    fill_header(e.h, counter, head, kind, flag);
    e.chord_angle = 1.0;
    e.arc.centre = pt(3);
    e.arc.r = std::hypot(length_um(fx(item[1])), length_um(fy(item[1])));
    // A negative radius in the file marks start and end written swapped.
    const bool inOrder = fx(item[1]) > 0.0f;
    e.arc.start = (inOrder ? fx(item[0]) : fy(item[0])) * kDegToRad;
    e.arc.end = (inOrder ? fy(item[0]) : fx(item[0])) * kDegToRad;
    return added(db, vxpl_add_arc(db, &e));
  }
  if (kind == 3) {
    for (size_t i = 0; i + 1 < p; i += 2) { // an odd last point has no partner
      plot_segment e{};
      fill_header(e.h, counter, head, kind, flag);
      e.s.p1 = pt(i);
      e.s.p2 = pt(i + 1);
      if (!added(db, vxpl_add_segment(db, &e))) return false;
    }
    return true;
  }
  if (kind == 6 || kind == 16) {
    if (p < (kind == 6 ? 3u : 4u)) return true;
    auto fillEllipse = [&](ellip& el) {
      el.centre = pt(2);
      el.a = length_um(fx(item[0]));
      el.b = length_um(fy(item[1]));
      el.axis.sin = fy(item[0]);
      el.axis.cos = fx(item[1]);
    };
    if (kind == 6) {
      plot_ellip e{};
      fill_header(e.h, counter, head, kind, flag);
      fillEllipse(e.e);
      return added(db, vxpl_add_ellip(db, &e));
    }
    plot_trellip e{};
    fill_header(e.h, counter, head, kind, flag);
    fillEllipse(e.e.e);
    e.e.start = fx(item[3]) * kDegToRad;
    e.e.end = fy(item[3]) * kDegToRad;
    return added(db, vxpl_add_trellip(db, &e));
  }
  if (IsContactKind(kind)) {
    if (p < 1) return true;
    plot_segment e{};
    fill_header(e.h, counter, head, kind, flag);
    e.h.line_type = 0;
    e.h.width = kContactWidth;
    e.s.p1 = e.s.p2 = pt(p - 1);
    number_contact(e.h, kind, flag);
    return added(db, vxpl_add_segment(db, &e));
  }
  return true; // kinds the editor does not draw
}

// "%8.2f" of each value, as the task file's records hold them. A model that
// shows its board gets a board task (90-degree traces): a scheme task lets
// traces of two nets cross on one layer.
std::string default_task() {
  std::string header;
  const double kind = g_doc.ModelView == kViewBoard ? 2.0 : 1.0;
  for (double v : {kind, 1.0, 2.0, 2.0, 5.0, 5.0}) header += psys::format_fixed(v, 8, 2);
  for (double v : {3.0, 3.0}) header += psys::format_fixed(v, 8, 4);
  header += psys::format_int(2, 8);
  header.resize(80, ' ');
  std::string one = psys::format_int(1, 8), end = psys::format_fixed(9888.0, 8, 2);
  one.resize(80, ' ');
  end.resize(80, ' ');
  return header + "\r\n" + one + "\r\n" + end + "\r\n" + "\xFF";
}

} // namespace

const std::string& DrawingReadProblem() { return g_problem; }

ModelReadBatch::ModelReadBatch() {
  if (!g_batch) {
    g_batch = new ModelLookups;
    g_batch->batched = true;
    owner_ = true;
  }
}

bool ModelReadBatch::Finish() {
  if (!owner_ || !g_batch) return true;
  const bool ok = g_batch->flush();
  if (!ok)
    ShowCoreMessage("The element records of the model (" + std::string(workfiles::kZapisFile) +
                    ") could not be written.");
  delete g_batch;
  g_batch = nullptr;
  return ok;
}

ModelReadBatch::~ModelReadBatch() { Finish(); }

void ResetContactNumbering() {
  g_pinCounter = 0;
  g_lastContactOwner = 0;
}

void ReadModelAttributes(const std::int32_t* counter, entity_header* h, std::int16_t kind, std::int32_t flag) {
  const std::int32_t N = *counter;
  h->grouped = 1;
  h->role = 3;
  h->owner = 0;
  h->owner_index = 0;
  h->number = N;
  h->ref1 = h->ref2 = h->ref3 = h->ref4 = 0;
  const ModelContext* ctx = g_ctx;
  if (!ctx || !ctx->zapisOpen) return;
  const bool contact = IsContactKind(kind);

  const RecordIndex& rec = *ctx->rec;
  const int found = rec.elementOf(N);
  const std::int32_t c9 = found >= 0 ? rec.c9[static_cast<size_t>(found)] : (rec.c9.empty() ? 0 : rec.c9.back());
  if (found >= 0) {
    const ElementRecord& r = rec.records[static_cast<size_t>(found)];
    const std::int32_t L = found + 2;
    if (r.cls == kClassElement) {
      h->owner = c9;
      h->owner_index = L;
      h->role = contact ? 2 : 1;
    } else if (r.cls == kClassTwo) {
      h->role = 4;
      h->owner = rec.c2[static_cast<size_t>(found)];
      h->owner_index = L;
    } else if (r.cls == kClassOne) {
      h->role = 5;
      h->owner = rec.c1[static_cast<size_t>(found)];
      h->owner_index = L;
    }
  } else {
    const netfiles::Net* net = ctx->netsOpen ? ctx->index->NetOfSegment(N) : nullptr;
    netfiles::SegmentRefs refs;
    if (net && netfiles::ConnectionRefs(*net, N - net->first, ctx->list, refs)) {
      h->ref1 = refs.ref1;
      h->ref2 = refs.ref2;
      h->ref3 = refs.ref3;
      h->ref4 = refs.ref4;
      h->role = 6;
      h->owner = 2 * net->j;
      h->owner_index = net->listRecord;
    } else if (flag == kReadResult) {
      h->role = 7;
    }
  }

  if (ctx->placing) {
    h->owner = c9 + 1;
    h->owner_index = std::max<std::int32_t>(ctx->H, 1) + 1;
    h->number = N;
    h->role = contact ? 2 : 1;
    h->ref1 = contact ? h->ref1 : 0;
    h->ref2 = h->ref3 = h->ref4 = 0;
  }
}

bool ConvertDrawingRecord(std::FILE* companion, const rec::DrawingEntry* entries, int n, list_db* db,
                          std::int32_t* counter, std::int32_t flag) {
  rec::DrawingItemSplitter splitter;
  std::vector<rec::DrawingItemSplitter::Item> items;
  splitter.feed(std::vector<rec::DrawingEntry>(entries, entries + std::max(n, 0)), items);
  for (const auto& item : items)
    if (!convert_item(companion, item, db, counter, flag)) return false;
  return true;
}

bool DrawingFileWhole(std::FILE* file, std::string* why) {
  if (!file) return false;
  const long start = std::ftell(file);
  if (start < 0) return false;
  rec::DrawingRecordReader reader;
  std::vector<rec::DrawingEntry> entries;
  int rc = reader.attach(file, "drawing");
  bool whole = false;
  while (rc == rec::kOk) {
    rc = reader.next(entries);
    if (rc == rec::kEndOfData) {
      whole = true;
      break;
    }
    if (rc == rec::kOk && entries.size() > kMaxRecordEntries) break;
  }
  if (!whole && why) *why = rc == rec::kOk ? "a record of more than 512 entries" : rec::error_text(rc);
  reader.close();
  std::clearerr(file);
  return std::fseek(file, start, SEEK_SET) == 0 && whole;
}

bool DrawingAndTextsWhole(std::FILE* file, std::FILE* companion, std::string* why, bool* textsDamaged) {
  if (textsDamaged) *textsDamaged = false;
  if (!DrawingFileWhole(file, why)) return false;
  if (!companion) return true;
  const long fileAt = std::ftell(file), companionAt = std::ftell(companion);
  if (fileAt < 0 || companionAt < 0) return false;
  rec::DrawingRecordReader reader;
  rec::DrawingItemSplitter splitter;
  std::vector<rec::DrawingEntry> entries;
  std::vector<char> text;
  bool whole = true;
  int rc = reader.attach(file, "drawing");
  while (whole && rc == rec::kOk) {
    rc = reader.next(entries);
    if (rc != rec::kOk) break;
    splitter.each(entries, [&](const rec::DrawingEntry* item, std::size_t n) {
      if (n < 2) return true;
      const int kind = drawitems::DecodeHead(item[n - 2], item[n - 1]).kind;
      std::uint32_t len = 0;
      if ((kind == 14 || kind == 15) && !drawitems::ReadCompanionText(companion, text, len)) whole = false;
      return whole;
    });
  }
  reader.close();
  std::clearerr(file);
  std::clearerr(companion);
  if (!whole) {
    if (why) *why = "the text file of the drawing ends inside a text's record";
    if (textsDamaged) *textsDamaged = true;
  }
  const bool back = std::fseek(file, fileAt, SEEK_SET) == 0 && std::fseek(companion, companionAt, SEEK_SET) == 0;
  return back && whole;
}

bool DrawingFileWithinBudget(std::FILE* file) {
  if (!file) return true;
  const long start = std::ftell(file);
  if (start < 0 || std::fseek(file, 0, SEEK_END) != 0) return true;
  const long end = std::ftell(file);
  if (std::fseek(file, start, SEEK_SET) != 0) return true;
  // An entity takes two entries of 8 bytes besides its points, a point one:
  // a shorter file cannot pass the budget, and Open does not read it twice.
  const double bytes = static_cast<double>(end - start);
  if (bytes <= 16.0 * static_cast<double>(exchange::kDrawingEntityBudget) &&
      bytes <= 8.0 * static_cast<double>(exchange::kDrawingPointBudget))
    return true;
  rec::DrawingRecordReader reader;
  std::vector<rec::DrawingEntry> entries;
  exchange::ReadBudget budget(exchange::kDrawingEntityBudget, exchange::kDrawingPointBudget);
  int rc = reader.attach(file, "drawing");
  while (rc == rec::kOk && !budget.Exceeded()) {
    rc = reader.next(entries);
    if (rc != rec::kOk) break;
    const auto ends = static_cast<double>(std::count_if(entries.begin(), entries.end(), rec::is_end_pair));
    budget.Take(ends, static_cast<double>(entries.size()) - 2 * ends);
  }
  reader.close();
  std::clearerr(file);
  std::fseek(file, start, SEEK_SET);
  return !budget.Exceeded();
}

std::string DrawingBudgetMessage() {
  return exchange::ReadBudget::Message(exchange::kDrawingEntityBudget, exchange::kDrawingPointBudget);
}

int ReadDrawingFile(std::FILE* file, std::FILE* companion, list_db* db, std::int32_t flag, DrawingReadSink* sink) {
  g_problem.clear();
  if (!file) return kDrawingNoStream;
  if (!DrawingFileWithinBudget(file)) {
    note_problem(DrawingBudgetMessage());
    return kDrawingDamaged;
  }
  std::int32_t counter = g_doc.EntityCount;
  const std::int32_t firstObject = g_doc.EntityCount;
  const std::int32_t givenFlag = flag;

  ModelContext ctx;
  std::string dir;
  bool taskMissing = false, haveNets = false, indexBad = false;
  ModelLookups fresh;
  ModelLookups& look = g_batch ? *g_batch : fresh;
  if (givenFlag != 0) {
    if (!look.loaded) look.load();
    dir = look.dir;
    const bool zapis = look.zapis, nvesk = look.nvesk;
    haveNets = nvesk && look.shcepn;
    taskMissing = !dir.empty() && !look.task;
    if ((!zapis || !nvesk) && g_doc.ModelFilesActive == 0) flag = 0;
    ctx.placing = g_doc.ModelFilesActive == 1 && g_ed.PlacingState != 0 && !dir.empty();
    if (zapis) {
      ctx.H = look.H;
      ctx.rec = &look.indexRecords();
    }
    ctx.zapisOpen = zapis || ctx.placing; // placing creates it
    if (haveNets) {
      ctx.index = &look.index;
      ctx.list = &look.list;
      indexBad = !look.index.ok();
      if (indexBad) note_problem(look.index.problem());
      ctx.netsOpen = !indexBad;
    }
  }
  g_ox = g_ed.PlacingState == 1 ? g_ed.CurrentPoint.x : 0.0;
  g_oy = g_ed.PlacingState == 1 ? g_ed.CurrentPoint.y : 0.0;

  g_ctx = &ctx;
  g_sink = sink;
  rec::DrawingRecordReader reader;
  rec::DrawingItemSplitter splitter;
  std::vector<rec::DrawingEntry> entries;
  bool complete = false;
  int rc = reader.attach(file, "drawing");
  while (rc == rec::kOk) {
    rc = reader.next(entries);
    if (rc == rec::kEndOfData) {
      complete = true;
      break;
    }
    if (rc != rec::kOk) {
      note_problem("The drawing file is damaged (" + std::string(rec::error_text(rc)) +
                   "); the part before the damage was read.");
      break;
    }
    if (entries.size() > kMaxRecordEntries) {
      note_problem("The drawing file holds a record of " + std::to_string(entries.size()) +
                   " entries, more than 512; the part before it was read.");
      break;
    }
    const bool go = splitter.each(entries, [&](const rec::DrawingEntry* item, std::size_t n) {
      return convert_item(companion, {item, n}, db, &counter, flag);
    });
    if (!go) break;
  }
  if (rc != rec::kOk && rc != rec::kEndOfData && g_problem.empty())
    note_problem("The drawing file is damaged (" + std::string(rec::error_text(rc)) + ").");
  reader.close();
  g_ctx = nullptr;
  g_sink = nullptr;
  g_doc.EntityCount = counter;

  if (!complete) return kDrawingDamaged;
  if (givenFlag != 0 && !dir.empty()) {
    if (taskMissing && !indexBad) {
      const std::string task = workfiles::WorkFilePath(dir, "Veskd8.dat");
      if (haveNets) {
        if (psys::write_file(task, default_task())) WriteRouteTaskFromIndex(db);
      } else {
        psys::write_file(task, ""); // stays empty without the net files
      }
      workfiles::EnterModelFolder();
      look.task = psys::file_exists(task);
    }
    if (ctx.placing) {
      const ElementRecord r{firstObject, counter, kClassElement};
      if (look.batched && look.defer(r)) {
        // written when the batch ends
      } else if (look.batched && !look.flush()) {
        note_problem("The element's record could not be written to the model's element records.");
      } else if (AppendElementRecord(r)) {
        look.appended(r);
      } else {
        note_problem("The element's record could not be written to the model's element records.");
      }
    }
  }
  return kDrawingRead;
}
