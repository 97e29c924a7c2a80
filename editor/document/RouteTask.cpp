/*
 * Turns the drawing's connection segments into the fixed-column net blocks of the routing task,
 * then edits those blocks in place. The steps share no memory and meet only in the task file on
 * disk: the rebuild writes it from the connection index and the drawing, while joining and sorting
 * parse it, regroup the blocks and write it again. Joining changes how many pins a net has, so
 * sorting is only meaningful after it. Each rewrite formats its blocks first, lets build_task
 * recompute the end record, and then replaces the file as a whole.
 */
#include "editor/document/RouteTask.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <numeric>

#include "editor/document/NetFiles.h"
#include "editor/document/PlotEntityBytes.h"
#include "editor/document/WorkFiles.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace {

constexpr const char* kTask = "Veskd8.dat";
constexpr const char* kPreviousTask = "Veskd7.dat";
constexpr const char* kTaskCopy = "Veskvr1.dat";
// Ten values of eight columns fill a line exactly, which is why FormatTaskBlock can test for a
// full line by equality.
constexpr int kColumns = 80;
constexpr double kEndValue = 9888.0;

// Pads with blanks but would also cut a longer string; either way the record keeps its fixed
// length, on which record numbers depend.
std::string pad80(std::string s) {
  s.resize(kColumns, ' ');
  return s;
}

// "%8.2f", or nothing when the value needs more than 8 columns.
bool value_field(double v, std::string& out) {
  // 99999.99 and -9999.99 just fill the eight columns, while 100000.00 needs nine and would shift
  // every later value on the line. Infinity and NaN can pad to eight characters, so they are
  // refused separately.
  std::string f = psys::format_fixed(v, 8, 2);
  if (f.size() != 8 || !std::isfinite(v)) return false;
  out += f;
  return true;
}

// The whole file: header (its first 64 columns kept, then the end block's
// record), the blocks, the end block and 0xFF.
std::string build_task(std::string header, const std::vector<std::string>& blockLines) {
  header = header.substr(0, std::min<size_t>(header.size(), 64));
  header.resize(64, ' ');
  // The header is record 1 and the blocks start at record 2. Two blocks of two lines each take
  // records 2 to 5, so the end block is record 6; without blocks it is record 2, the value
  // WriteTask later recognizes as a task without nets.
  const long endRecord = 2 + static_cast<long>(blockLines.size());
  // Header record, two end block records and the closing byte; the lines are added below with
  // their CR LF.
  size_t size = 82 + 2 * 82 + 1;
  for (const std::string& l : blockLines) size += l.size() + 2;
  std::string out;
  out.reserve(size);
  out += header + psys::format_int(endRecord, 8) + std::string(8, ' ') + "\r\n";
  for (const std::string& l : blockLines) {
    out += l;
    out += "\r\n";
  }
  out += pad80(psys::format_int(1, 8)) + "\r\n";
  out += pad80(psys::format_fixed(kEndValue, 8, 2)) + "\r\n";
  out += '\xFF';
  return out;
}

// Written through a temporary file in the same folder, replaced when whole.
bool replace_file(const std::string& path, const std::string& bytes) {
  workfiles::FileReplacement file;
  if (!file.open(path)) return false;
  file.write(bytes);
  return file.commit();
}

// Also enters the start folder, so the paths that end here leave the same folder entered as the
// early returns that call EnterStartFolder themselves.
void copy_to_start(const std::string& task) {
  std::string start = workfiles::EnterStartFolder();
  if (!start.empty()) psys::copy_file(task, workfiles::WorkFilePath(start, kTask));
}

// The header is the first line without its line end. Each net holds x, y pairs followed by the
// trace width, in file order.
struct TaskFile {
  std::string header;
  std::vector<std::vector<double>> nets; // each block's values
};

// The blocks from record 2 up to the end block; false on a damaged file.
bool parse_task(const std::string& text, TaskFile& out) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string l = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  if (lines.empty()) return false;
  out.header = lines[0];
  for (size_t r = 1; r < lines.size();) {
    long long m = 0;
    if (!psys::read_fortran_i(lines[r].substr(0, std::min<size_t>(8, lines[r].size())), m)) return false;
    // A count of 1 can only be the end block, since a net needs at least two pins and a width.
    // Returning here also keeps the closing 0xFF from being read as a record.
    if (m == 1) return true; // the end block
    // Rounds up to whole lines: 5 values take one line, 11 take two.
    const size_t valueLines = static_cast<size_t>((m + 9) / 10);
    // The last value line has index r + valueLines and must exist, so a file cut off inside a
    // block is refused before any value is read.
    if (m < 1 || r + valueLines >= lines.size()) return false;
    std::vector<double> values;
    for (long long k = 0; k < m; ++k) {
      const std::string& l = lines[r + 1 + static_cast<size_t>(k / 10)];
      // Value 13, counted from 0, is on the block's second value line at offset 24.
      size_t at = static_cast<size_t>(k % 10) * 8;
      double v = 0.0;
      if (at >= l.size() || !psys::read_fortran_f(l.substr(at, 8), 2, v)) return false;
      values.push_back(v);
    }
    out.nets.push_back(std::move(values));
    r += 1 + valueLines;
  }
  return false; // no end block
}

std::string task_path(const std::string& dir) { return workfiles::WorkFilePath(dir, kTask); }

// The first 81 bytes: all a rebuild keeps of the old task is its header.
bool read_task_start(const std::string& path, std::string& out) {
  std::FILE* f = psys::open_file(path, "rb");
  if (!f) return false;
  char buf[81];
  const size_t n = std::fread(buf, 1, sizeof buf, f);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  out.assign(buf, n);
  return ok;
}

} // namespace

bool FormatTaskBlock(const std::vector<double>& values, std::vector<std::string>& lines) {
  // The block is built aside and appended only when complete, so a value that does not fit leaves
  // the caller's lines untouched. Twelve values give a count line, a full line and a line of two
  // padded with blanks.
  std::vector<std::string> out;
  out.push_back(pad80(psys::format_int(static_cast<long long>(values.size()), 8)));
  std::string line;
  for (size_t i = 0; i < values.size(); ++i) {
    if (!value_field(values[i], line)) return false;
    if (line.size() == kColumns || i + 1 == values.size()) {
      out.push_back(pad80(line));
      line.clear();
    }
  }
  lines.insert(lines.end(), out.begin(), out.end());
  return true;
}

namespace {

using Segment = RouteTaskSegments::Segment;

// Walks the whole list once; the range given to the segments object decides which numbers are
// kept. The returned reference points into that object and lasts only as long as it does.
const std::vector<Segment>& ConnectionSegments(const list_db* db, RouteTaskSegments& segments) {
  plotbytes::ForEachItem(db, [&](obj_handle item, std::uint8_t kind) {
    if (kind == plotbytes::kPolyline) segments.Offer(kind, vx_get_obj_data_ptr(item), vx_get_boxed_obj_size(item));
  });
  return segments.ByNumber();
}

// Needs the segments sorted by number without duplicates, as ByNumber returns them, because the
// net is found by binary search.
std::vector<double> CoordinatesOf(const std::vector<Segment>& all, const netfiles::Net& net, bool& negative) {
  negative = false;
  // By number, so the block always runs from the first segment to the last
  // whatever order the list holds them in.
  auto above = [](std::int32_t n, const Segment& s) { return n < s.number; };
  // Both bounds use upper_bound, so net.first itself is excluded and net.last included. For first
  // 10 and last 13, segments 11, 12 and 13 give three start points plus the end of 13: four pins,
  // or nine values with the width.
  const auto from = std::upper_bound(all.begin(), all.end(), net.first, above);
  const auto to = std::upper_bound(from, all.end(), net.last, above);
  std::vector<double> v;
  double width = -1.0;
  for (auto it = from; it != to; ++it) {
    const Segment& s = *it;
    v.push_back(s.ends[0] * 0.001);
    v.push_back(s.ends[1] * 0.001);
    // The first segment supplies a fallback width, and the last one overrides it when present.
    if (width < 0.0 || s.number == net.last) width = s.width * 0.001;
    if (s.number == net.last) {
      v.push_back(s.ends[2] * 0.001);
      v.push_back(s.ends[3] * 0.001);
    }
  }
  // A net whose last segment is missing still ends with its width.
  if (from != to) v.push_back(width);
  // Two pins and a width are the least that can be routed; a lone segment that is not the net's
  // last yields only three values and is dropped.
  if (v.size() < 5) return {};
  negative = std::any_of(v.begin(), v.end(), [](double x) { return x < 0.0; });
  return v;
}

} // namespace

void RouteTaskSegments::Offer(std::uint8_t kind, const void* data, std::uint32_t size) {
  // The 32 bytes are two points of two doubles, the part copied into ends below; a shorter entity
  // would be read past its end.
  if (kind != plotbytes::kPolyline || !data || size < plotbytes::kPolyPoints + 32) return;
  const auto* bytes = static_cast<const char*>(data);
  entity_header h{};
  std::memcpy(&h, bytes, sizeof h);
  if (h.role != plotbytes::kRoleConnection || h.number <= above_ || h.number > upTo_) return;
  std::uint32_t count = 0;
  std::memcpy(&count, bytes + plotbytes::kPolyCount, sizeof count);
  if (count < 2) return;
  Segment s;
  s.number = h.number;
  std::memcpy(s.ends, bytes + plotbytes::kPolyPoints, sizeof s.ends);
  std::memcpy(&s.width, bytes + plotbytes::kWidth, sizeof s.width);
  // Comparing with the previous item is enough to notice disorder, and a list offered in ascending
  // order skips the sort. Equal numbers do not count as disorder, since ByNumber removes them
  // anyway.
  if (!items_.empty() && items_.back().number > s.number) sorted_ = false;
  items_.push_back(s);
}

const std::vector<RouteTaskSegments::Segment>& RouteTaskSegments::ByNumber() {
  if (!sorted_) {
    std::stable_sort(items_.begin(), items_.end(), [](const Segment& a, const Segment& b) { return a.number < b.number; });
    sorted_ = true;
  }
  // The first in list order of each number stays: stable order keeps it first.
  items_.erase(std::unique(items_.begin(), items_.end(),
                           [](const Segment& a, const Segment& b) { return a.number == b.number; }),
               items_.end());
  return items_;
}

std::vector<double> TaskCoordinates(const list_db* db, const netfiles::Net& net, bool& negative) {
  // The bounds match the half-open range CoordinatesOf searches, so only this net's segments are
  // stored.
  RouteTaskSegments segments(net.first, net.last);
  return CoordinatesOf(ConnectionSegments(db, segments), net, negative);
}

namespace {

// Returns 0 or 1 as WriteRouteTask does. With known set, db is not walked; fromIndex only switches
// off the test for a task that records no nets.
int WriteTask(list_db* db, RouteTaskSegments* known, bool fromIndex = false) {
  const std::string dir = workfiles::EnterDrawingFolder();
  if (dir.empty()) return 0;
  const std::string index = workfiles::WorkFilePath(dir, workfiles::kNveskFile);
  const std::string task = task_path(dir);
  std::string old;
  if (!psys::file_exists(index) || !read_task_start(task, old)) {
    workfiles::EnterStartFolder();
    return 0;
  }
  std::string header = old.substr(0, std::min(old.find_first_of("\r\n"), size_t{81}));
  // Columns 70 to 72 are the end of the eight-column end record. Blank, blank, 2 means the end
  // block follows the header directly, so the index is not consulted, the task is rewritten empty
  // and the result is 1.
  const bool noNets = !fromIndex && header.size() >= 72 && header.compare(69, 3, "  2") == 0;

  int result = noNets ? 1 : 0;
  std::vector<std::string> blocks;
  if (!noNets) {
    netfiles::NetIndex nets;
    // The caller's bytes are used only if they were written to this same path; otherwise the index
    // is loaded from disk.
    if (const std::string* written = known ? known->WrittenIndex(index) : nullptr) nets.Parse(index, *written);
    else nets.Load(index);
    if (!nets.ok()) {
      ShowCoreMessage(nets.problem() + " The routing task was left as it was.");
      workfiles::EnterStartFolder();
      return 1;
    }
    bool toldNegative = false;
    RouteTaskSegments own;
    // One gathering serves all nets, each of which then finds its own range by binary search.
    const std::vector<Segment>& segments = known ? known->ByNumber() : ConnectionSegments(db, own);
    for (const netfiles::Net& net : nets.nets()) {
      if (net.wordCount <= 5) continue;
      bool negative = false;
      std::vector<double> values = CoordinatesOf(segments, net, negative);
      if (values.empty()) continue;
      // A negative value makes the result 1 but does not stop the rebuild; the message appears
      // once however many nets are affected.
      if (negative) {
        if (!toldNegative) ShowCoreMessage("Co-ordinate<0.");
        toldNegative = true;
        result = 1;
      }
      if (!FormatTaskBlock(values, blocks)) {
        ShowCoreMessage("A pin of net " + std::to_string(net.j) +
                        " lies too far out for the routing task (a value needs more than 8 columns). "
                        "The routing task was left as it was.");
        workfiles::EnterStartFolder();
        return 1;
      }
    }
    if (blocks.empty()) result = 1;
  }
  // Must come before the replacement, or the kept copy would hold the new task.
  psys::copy_file(task, workfiles::WorkFilePath(dir, kPreviousTask));
  if (!replace_file(task, build_task(header, blocks))) {
    ShowCoreMessage("The routing task \"" + task + "\" cannot be written.");
    workfiles::EnterStartFolder();
    return 1;
  }
  copy_to_start(task);
  return result;
}

} // namespace

int WriteRouteTask(list_db* db) { return WriteTask(db, nullptr); }

int WriteRouteTaskFromIndex(list_db* db) { return WriteTask(db, nullptr, true); }

int WriteRouteTask(list_db* db, RouteTaskSegments& segments) { return WriteTask(db, &segments); }

void PrepareRouteInput() {
  const std::string dir = workfiles::EnterDrawingFolder();
  const std::string task = dir.empty() ? std::string() : task_path(dir);
  std::string text;
  if (task.empty() || !psys::read_file(task, text)) {
    workfiles::EnterStartFolder();
    return;
  }
  TaskFile t;
  if (!parse_task(text, t)) {
    ShowCoreMessage("The routing task \"" + task + "\" is damaged; its nets were not joined.");
    workfiles::EnterStartFolder();
    return;
  }
  const size_t n = t.nets.size();
  auto width = [&](size_t i) { return t.nets[i].empty() ? 0.0 : t.nets[i].back(); };
  // Drops the width and halves the rest: nine values are four pins.
  auto pins = [&](size_t i) { return (t.nets[i].size() - 1) / 2; };
  // Touch lists: each net, then every later net once per touching pin pair.
  std::vector<std::vector<size_t>> touch(n);
  std::vector<size_t> group(n);
  std::iota(group.begin(), group.end(), 0);
  // Follows the links to the group's representative and shortens the path on the way back.
  std::function<size_t(size_t)> root = [&](size_t i) { return group[i] == i ? i : group[i] = root(group[i]); };
  for (size_t i = 0; i < n; ++i) {
    touch[i].push_back(i);
    for (size_t j = i + 1; j < n; ++j) {
      if (std::fabs(width(i) - width(j)) >= 0.01) continue;
      for (size_t a = 0; a < pins(i); ++a)
        for (size_t b = 0; b < pins(j); ++b)
          if (std::fabs(t.nets[i][2 * a] - t.nets[j][2 * b]) < 0.01 &&
              std::fabs(t.nets[i][2 * a + 1] - t.nets[j][2 * b + 1]) < 0.01) {
            touch[i].push_back(j);
            size_t ri = root(i), rj = root(j);
            // The smaller index becomes the root, so a group is always represented by its earliest
            // net. The loop below relies on this when it looks for members only from g upwards.
            group[std::max(ri, rj)] = std::min(ri, rj);
          }
    }
  }
  std::vector<std::string> blocks;
  std::vector<bool> done(n, false);
  for (size_t g = 0; g < n; ++g) {
    if (root(g) != g) continue;
    // Members in the order their touch lists name them, each once.
    std::vector<size_t> members;
    // If nets 0 and 1 each touch net 2 but not each other, the touch lists are 0, 2 and 1, 2, and
    // the members come out as 0, 2, 1.
    for (size_t i = g; i < n; ++i) {
      if (root(i) != g) continue;
      for (size_t m : touch[i])
        if (!done[m]) {
          done[m] = true;
          members.push_back(m);
        }
    }
    std::vector<double> values;
    // Pins are copied without their widths, and a shared pin stays once for each member. One width
    // closes the joined block; members may differ slightly in width, and the last one's is taken.
    for (size_t m : members) values.insert(values.end(), t.nets[m].begin(), t.nets[m].begin() + 2 * pins(m));
    values.push_back(width(members.back()));
    if (!FormatTaskBlock(values, blocks)) {
      ShowCoreMessage("A joined net does not fit the routing task; its nets were not joined.");
      workfiles::EnterStartFolder();
      return;
    }
  }
  // Joining two five-value nets turns four lines into three or fewer, so build_task must work out
  // the end record anew.
  if (!replace_file(task, build_task(t.header, blocks)))
    ShowCoreMessage("The routing task \"" + task + "\" cannot be written.");
  copy_to_start(task);
}

void SortConnectionsByLength(int mode) {
  const std::string dir = workfiles::EnterDrawingFolder();
  const std::string task = dir.empty() ? std::string() : task_path(dir);
  std::string text;
  if (task.empty() || !psys::read_file(task, text)) {
    workfiles::EnterStartFolder();
    return;
  }
  // The router command copies this back after the run.
  psys::copy_file(task, workfiles::WorkFilePath(dir, kTaskCopy));
  TaskFile t;
  if (!parse_task(text, t)) {
    ShowCoreMessage("The routing task \"" + task + "\" is damaged; its nets were not sorted.");
    workfiles::EnterStartFolder();
    return;
  }
  std::vector<std::string> blocks;
  for (int pass = 0; pass < 2; ++pass) {
    // For mode 0 the first pass takes the two-pin nets and the second the rest; any other mode
    // swaps the passes. Within each pass the nets keep their file order. Five values are two pins
    // and a width.
    const bool twoPins = (pass == 0) == (mode == 0);
    for (const auto& values : t.nets)
      if ((values.size() == 5) == twoPins) FormatTaskBlock(values, blocks);
  }
  if (!replace_file(task, build_task(t.header, blocks)))
    ShowCoreMessage("The routing task \"" + task + "\" cannot be written.");
  copy_to_start(task);
}
