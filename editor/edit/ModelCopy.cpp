#include "editor/edit/ModelCopy.h"

#include <algorithm>
#include <vector>

#include "editor/document/Dump.h"
#include "editor/document/ElementRecords.h"
#include "editor/document/Handler1File.h"
#include "editor/document/WorkFiles.h"
#include "editor/edit/EngineWalk.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "platform/sys/sys.h"

namespace {

constexpr int kRoleDesignator = 3;

// Dropping deleted entities from db, as the commit's compaction does; the
// document's database goes through the commit file itself.
void Compact(list_db*& db) {
  if (db == g_doc.PlotDb) {
    if (CompactPlotDb()) db = g_doc.PlotDb;
    return;
  }
  const std::string stream = DumpDb(db);
  list_db* fresh = vxpl_create_db();
  if (!fresh) return;
  if (LoadDbFromDump(fresh, stream).addFailed) {
    vxpl_destroy_db(fresh);
    return;
  }
  vxpl_destroy_db(db);
  db = fresh;
}

} // namespace

ModelCopyBatch::~ModelCopyBatch() {
  if (store_) std::fclose(store_);
}

bool ModelCopyBatch::Open() {
  savedCount = startCount_ = g_doc.EntityCount;
  std::int32_t lastLine = 0;
  std::vector<ElementRecord> records;
  workfiles::EnterModelFolder();
  if (!ReadElementRecords(lastLine, records)) {
    const std::string zapis = ZapisPath();
    ShowCoreMessage("No copy was made: the element records \"" + (zapis.empty() ? std::string("Serv\\Zapis.ink") : zapis) +
                    "\" cannot be read.");
    return false;
  }
  next_ = lastLine;
  path_ = Handler1Path();
  store_ = path_.empty() ? nullptr : psys::open_file(path_, "wb");
  if (!store_) {
    ShowCoreMessage("No copy was made: the copy store \"" + (path_.empty() ? std::string(kHandler1File) : path_) +
                    "\" cannot be created.");
    return false;
  }
  return true;
}

void ModelCopyBatch::Renumber(entity_header& copy, std::int32_t lastElement) {
  if (copy.role == kRoleDesignator) return;
  if (copy.owner != lastElement) ++next_;
  copy.owner_index = next_;
  copy.owner = next_ - 1;
  if (ranges_.empty() || ranges_.back().line != next_) ranges_.push_back({next_, copy.number, copy.number});
  Range& r = ranges_.back();
  r.low = std::min(r.low, copy.number);
  r.high = std::max(r.high, copy.number);
}

void ModelCopyBatch::Append(std::uint8_t kind, const void* entity) {
  if (!store_) return;
  // One entity dumped exactly as the dump writes it, less the end byte.
  list_db* one = vxpl_create_db();
  if (!one) {
    writeFailed_ = true;
    return;
  }
  std::string item;
  if (vxpl_add_of_kind(one, kind, entity)) item = DumpDb(one);
  vxpl_destroy_db(one);
  if (item.size() < 2) {
    writeFailed_ = true;
    return;
  }
  item.pop_back();
  if (std::fwrite(item.data(), 1, item.size(), store_) != item.size()) writeFailed_ = true;
}

void ModelCopyBatch::Finish(list_db*& db) {
  if (!store_) return;
  const bool closed = std::fclose(store_) == 0;
  store_ = nullptr;
  if (!closed || writeFailed_) {
    // The copies' records and list lines were written during the walk:
    // they go again, the last first, so the files keep naming only what the
    // drawing holds.
    for (auto r = ranges_.rbegin(); r != ranges_.rend(); ++r) DeleteElementRecord(r->line, 0);
    g_doc.EntityCount = startCount_;
    ShowCoreMessage("The copy store \"" + path_ + "\" could not be written: the copies are not in the drawing.");
    return;
  }
  Compact(db);
  ReadHandler1File(db);
  // The records claim what was copied, not what the source element holds.
  for (const Range& r : ranges_)
    if (!SetElementRecordRange(r.line, r.low - 1, r.high))
      ShowCoreMessage("The element record of a copy could not be written.");
}
