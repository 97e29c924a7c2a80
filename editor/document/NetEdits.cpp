/*
 * Renumbers and shortens nets in the connection index and net list when a contact or a whole
 * element leaves the drawing. load() keeps the raw bytes of both files beside the parsed nets.
 * Each operation walks those nets in file order, takes old values and offsets from them and
 * patches the raw bytes in place, so the edits keep both lengths. store() comes last, and a return
 * on a mismatch simply drops the patched copies. Element records are shifted only once store() has
 * succeeded.
 */
#include "editor/document/NetEdits.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "editor/document/ElementRecords.h"
#include "editor/document/NetFiles.h"
#include "editor/document/WorkFiles.h"
#include "editor/state/CoreMessages.h"
#include "platform/sys/sys.h"

namespace {

using netfiles::kIndexRecordBytes;
using netfiles::kListRecordBytes;

constexpr int kEntryColumns = 9;
constexpr int kFirstEntryColumn = 4; // entries start in column 5
constexpr int kListColumns = 80;

// The two net files read whole, edited in memory and written back only when
// every edit matched.
struct NetFileSet {
  std::string dir, indexPath, listPath;
  std::string index, list;
  // Stays false when the net list cannot be read; the index is then edited alone.
  bool haveList = false;
  netfiles::NetIndex nets;
};

// Overwrites two bytes, low byte first, so 300 is stored as 2C 01. The offset must already lie
// inside the buffer, which is never extended.
void put_word(std::string& bytes, long offset, std::int32_t v) {
  bytes[static_cast<size_t>(offset)] = static_cast<char>(v & 0xFF);
  bytes[static_cast<size_t>(offset) + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Records count from 1, so net 1 has its word count at byte 240 and its pins at byte 480.
long count_offset(const netfiles::Net& n) { return static_cast<long>(2 * n.j - 1) * kIndexRecordBytes; }
long data_offset(const netfiles::Net& n) { return static_cast<long>(2 * n.j) * kIndexRecordBytes; }

// W, the pin list and the four words of a net, written where they stand;
// the words behind a shortened list are left as they were.
void put_net(std::string& bytes, const netfiles::Net& n, const std::vector<std::int32_t>& pins, std::int32_t first,
             std::int32_t last) {
  // Readers find the trailer through W, so both must move together: going from 3 pins to 2 writes
  // W = 6 and puts the trailer at byte 4 of the data record instead of byte 6.
  put_word(bytes, count_offset(n), static_cast<std::int32_t>(pins.size()) + 4);
  long at = data_offset(n);
  for (std::int32_t e : pins) {
    put_word(bytes, at, e);
    at += 2;
  }
  put_word(bytes, at, first);
  put_word(bytes, at + 2, last);
  put_word(bytes, at + 4, n.listRecord);
  put_word(bytes, at + 6, n.listCount);
}

// Only for nets whose pin list keeps its length: trailerOffset comes from the parsed file and is
// stale once put_net has shortened the list.
void put_ends(std::string& bytes, const netfiles::Net& n, std::int32_t first, std::int32_t last) {
  put_word(bytes, n.trailerOffset, first);
  put_word(bytes, n.trailerOffset + 2, last);
}

std::string damaged_list(const NetFileSet& f, int j) {
  return "The net list \"" + f.listPath + "\" does not match net " + std::to_string(j) +
         " of the connection index; the net files were left as they were.";
}

// Visits the element field (5 columns) of every pin entry of the net's
// net-list records, found by record arithmetic. False when a record lies
// beyond the file or holds no entry where the index says one is.
bool for_each_entry(std::string& list, const netfiles::Net& n, const std::function<void(char* field)>& fn) {
  if (n.listRecord < 1 || n.listCount < 1) return false;
  for (long r = n.listRecord; r < static_cast<long>(n.listRecord) + n.listCount; ++r) {
    const size_t at = static_cast<size_t>(r - 1) * kListRecordBytes;
    // Needs the 80 columns only, so the last record may lack its CR LF.
    if (at + kListColumns > list.size()) return false;
    size_t pos = at + kFirstEntryColumn;
    for (; pos + kEntryColumns <= at + kListColumns && list[pos] != ':' && list[pos] != ';'; pos += kEntryColumns) {
      // Both commas are tested before fn may write to the field. Entries visited earlier stay
      // changed, so after false the caller must discard its copy of the list.
      if (list[pos + 5] != ',' || list[pos + 8] != ',') return false;
      fn(&list[pos]);
    }
    if (pos >= at + kListColumns) return false;
  }
  return true;
}

std::int32_t field_number(const char* field) { return ReadIntField(std::string_view(field, 5), 0, 5); }

void put_field(char* field, std::int32_t v) {
  char buf[8];
  // The result has exactly five digits, 7 becoming 00007, so the comma behind the field stays in
  // its column. The copy leaves out the terminating zero.
  std::snprintf(buf, sizeof buf, "%05d", static_cast<int>(v < 0 ? 0 : v % 100000));
  std::copy(buf, buf + 5, field);
}

// Reads and checks both files. False, and nothing to do, when the index is
// missing (silently) or damaged (with a message).
bool load(NetFileSet& f) {
  f.dir = workfiles::EnterModelFolder();
  if (f.dir.empty()) return false;
  f.indexPath = workfiles::WorkFilePath(f.dir, workfiles::kNveskFile);
  f.listPath = workfiles::WorkFilePath(f.dir, workfiles::kShcepnFile);
  if (!psys::read_file(f.indexPath, f.index)) return false;
  f.nets.Load(f.indexPath);
  if (!f.nets.ok()) {
    ShowCoreMessage(f.nets.problem() + " The net files were left as they were.");
    return false;
  }
  f.haveList = psys::read_file(f.listPath, f.list);
  return true;
}

bool store(const NetFileSet& f) {
  auto replace = [](const std::string& path, const std::string& bytes) {
    workfiles::FileReplacement out;
    if (!out.open(path)) return false;
    out.write(bytes);
    return out.commit();
  };
  // A list that could not be read is not written either, so no empty file takes its place.
  if (!replace(f.indexPath, f.index) || (f.haveList && !replace(f.listPath, f.list))) {
    ShowCoreMessage("The net files in \"" + f.dir + "\" cannot be written.");
    return false;
  }
  return true;
}

// A widened copy: the parsed net keeps its old pins and offsets while the copy is shortened.
std::vector<std::int32_t> pins_of(const netfiles::Net& n) { return {n.elements.begin(), n.elements.end()}; }

} // namespace

bool RemoveContactFromNets(std::int32_t number, const std::int32_t pair[2], std::int32_t net, std::int32_t shift) {
  NetFileSet f;
  if (!load(f)) return false;
  // With both ends 0 no pin is taken: the net at `net` stays as it is and only later ones are
  // lowered.
  const bool takesPin = pair && (pair[0] != 0 || pair[1] != 0);
  // Count records are even and lie below the last record in use: with 7 as the last, 2, 4 and 6
  // pass. 0 skips the test and selects no particular net.
  if (net != 0 && (net % 2 != 0 || net < 2 || net >= f.nets.lastRecord())) {
    ShowCoreMessage("The connection index holds no net at record " + std::to_string(net) +
                    "; the net files were left as they were.");
    return false;
  }
  const std::int32_t by = shift != 0 ? shift : 1;
  bool changed = false;
  for (const netfiles::Net& n : f.nets.nets()) {
    const std::int32_t r = 2 * n.j;
    if (net != 0 && r < net) continue;
    if (r == net && takesPin) {
      // The segment's ends are pins m and m + 1 of the list.
      const std::int32_t m = number - n.first - 1;
      // Positions count from 0: with first = 10, segment 12 gives m = 1 and joins the second and
      // third pins. pair[0] drops the second, otherwise the third goes; pair[0] wins when both are
      // set.
      const std::int32_t drop = pair[0] != 0 ? m : m + 1;
      const auto k = static_cast<std::int32_t>(n.elements.size());
      if (m < 0 || drop < 0 || drop >= k) {
        ShowCoreMessage("Object " + std::to_string(number) + " is no connection segment of net " +
                        std::to_string(n.j) + " in the connection index; the net files were left as they were.");
        return false;
      }
      std::vector<std::int32_t> pins = pins_of(n);
      pins.erase(pins.begin() + drop);
      put_net(f.index, n, pins, n.first, n.last - 1);
      if (f.haveList) {
        // Entries of removed pins stay as element 00000 and are not counted.
        std::int32_t counted = 0;
        bool found = false;
        const bool ok = for_each_entry(f.list, n, [&](char* field) {
          if (found || field_number(field) == 0) return;
          // For entries 5, 0, 7, 9 and drop = 1, element 5 is passed over, the zero is not counted
          // and 7 is blanked. Counting zeros would blank the wrong pin after an earlier removal.
          if (counted++ == drop) {
            put_field(field, 0);
            found = true;
          }
        });
        if (!ok || !found) {
          ShowCoreMessage(damaged_list(f, n.j));
          return false;
        }
      }
      changed = true;
      continue;
    }
    // Segments start at first + 1, so a net with first equal to number already lies behind it:
    // when object 12 goes, a range 12, 14 becomes 11, 13.
    if ((net == 0 || r > net) && n.wordCount > 5 && n.first >= number) {
      put_ends(f.index, n, n.first - by, n.last - by);
      changed = true;
    }
  }
  return changed && store(f);
}

bool DeleteElementNets(std::int32_t elem, std::int32_t before, std::int32_t last) {
  NetFileSet f;
  if (!load(f)) return false;
  const std::int32_t count = last - before;
  std::int32_t removed = 0; // pins (connection segments) removed so far
  std::vector<std::pair<std::int32_t, std::int32_t>> shifts;
  bool changed = false;
  for (const netfiles::Net& n : f.nets.nets()) {
    if (n.wordCount <= 5) continue;
    std::int32_t first = n.first, newLast = n.last;
    // Here `removed` holds the losses of earlier nets only, which is what moves this net's start;
    // its own losses shorten just its end. With objects 11 to 15 deleted, a net 20, 22 losing one
    // pin becomes 15, 16, and the next, 22, 24, becomes 16, 18.
    if (n.first >= last) {
      first -= count + removed;
      newLast -= count;
    }
    std::vector<std::int32_t> pins;
    std::int32_t lost = 0;
    for (std::int32_t e : n.elements) {
      if (e == elem) {
        ++lost;
        continue;
      }
      // Elements above the deleted one move down to close the gap in the numbering.
      pins.push_back(e > elem ? e - 1 : e);
    }
    removed += lost;
    newLast -= removed;
    put_net(f.index, n, pins, first, newLast);
    if (f.haveList) {
      const bool ok = for_each_entry(f.list, n, [&](char* field) {
        const std::int32_t e = field_number(field);
        if (e == elem) put_field(field, 0);
        else if (e > elem) put_field(field, e - 1);
      });
      if (!ok) {
        ShowCoreMessage(damaged_list(f, n.j));
        return false;
      }
    }
    // Stores the new first, already lowered for earlier nets, so the shifts have to run in this
    // order.
    if (lost > 0) shifts.emplace_back(first, lost);
    changed = true;
  }
  if (!changed || !store(f)) return false;
  for (const auto& [from, by] : shifts) ShiftElementRecords(from, by);
  return true;
}
