/*
 * Reads the connection index and the net list into memory and answers which net a segment belongs
 * to and which pins it joins. Parse() checks the index net by net and either keeps all nets or
 * none, then prepares an order by first object for NetOfSegment(). ConnectionRefs() takes the two
 * elements from the index and looks up their pin numbers in the net list. The two are read with
 * different strictness: a broken index is reported as damaged, while a broken list just yields
 * fewer entries.
 */
#include "editor/document/NetFiles.h"

#include <algorithm>

#include "companions/common/record_files.h"
#include "platform/sys/sys.h"

namespace netfiles {

namespace {

// Reads without a bounds check, so callers compare the offset with the size first.
std::int16_t word_at(std::string_view bytes, size_t offset) { return rec::get_i16(bytes.data() + offset); }

// Two digits of a pin or five of an element; -1 when the field is no number.
std::int32_t number_field(std::string_view s) {
  long long v = 0;
  std::string t(s);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  while (!t.empty() && t.front() == ' ') t.erase(t.begin());
  // The limits admit both signed and unsigned 16-bit values; blanks around the digits were removed
  // above, so " 7" reads as 7.
  if (t.empty() || !psys::parse_int(t, v) || v < -32768 || v > 65535) return -1;
  return static_cast<std::int32_t>(v);
}

} // namespace

bool NetIndex::Load(std::string_view path) {
  nets_.clear();
  byFirst_.clear();
  problem_.clear();
  last_ = 1;
  std::string bytes;
  // After a failed read there are no nets and no problem text, so ok() is true; only the return
  // value tells it.
  if (!psys::read_file(path, bytes)) return false;
  return Parse(path, bytes);
}

bool NetIndex::Parse(std::string_view path, std::string_view bytes) {
  nets_.clear();
  byFirst_.clear();
  problem_.clear();
  last_ = 1;
  // Returns true because the file was readable. Nets accepted before the fault are dropped too, so
  // no caller works on half an index.
  auto damaged = [&](std::string why) {
    nets_.clear();
    problem_ = "The connection index \"" + std::string(path) + "\" is damaged: " + why +
               ". Its connections are left out.";
    return true;
  };
  if (bytes.size() < 2) return damaged("it holds no record");
  last_ = word_at(bytes, 0);
  if (last_ < 1) return damaged("its record count " + std::to_string(last_) + " is below 1");
  // Rounded up, since the last record may be cut short: 700 bytes count as 3 records. The byte
  // checks below decide whether the words needed are there.
  const long records = static_cast<long>(bytes.size() / kIndexRecordBytes) +
                       (bytes.size() % kIndexRecordBytes ? 1 : 0);
  for (int j = 1; 2 * j < last_; ++j) {
    const long countAt = static_cast<long>(2 * j - 1) * kIndexRecordBytes;
    const long dataAt = countAt + kIndexRecordBytes;
    if (2 * j + 1 > records || countAt + 2 > static_cast<long>(bytes.size()))
      return damaged("net " + std::to_string(j) + " lies beyond the end of the file");
    Net n;
    n.j = j;
    n.wordCount = word_at(bytes, static_cast<size_t>(countAt));
    if (n.wordCount < 4 || n.wordCount > kMaxPins + 4)
      return damaged("net " + std::to_string(j) + " has the word count " + std::to_string(n.wordCount));
    const int k = n.wordCount - 4;
    // The k pins and four trailer words together are W words, so this one test covers the reads
    // below.
    if (dataAt + 2L * n.wordCount > static_cast<long>(bytes.size()))
      return damaged("net " + std::to_string(j) + " lies beyond the end of the file");
    for (int e = 0; e < k; ++e) n.elements.push_back(word_at(bytes, static_cast<size_t>(dataAt + 2 * e)));
    n.trailerOffset = dataAt + 2L * k;
    n.first = word_at(bytes, static_cast<size_t>(n.trailerOffset));
    n.last = word_at(bytes, static_cast<size_t>(n.trailerOffset + 2));
    n.listRecord = word_at(bytes, static_cast<size_t>(n.trailerOffset + 4));
    n.listCount = word_at(bytes, static_cast<size_t>(n.trailerOffset + 6));
    // Segment i joins pins i and i + 1: a net of k pins has at most k - 1.
    if (k >= 2 && (n.last < n.first || n.last - n.first > k - 1))
      return damaged("net " + std::to_string(j) + " has more segments than its pins can join");
    nets_.push_back(std::move(n));
  }
  for (size_t i = 0; i < nets_.size(); ++i)
    if (nets_[i].wordCount > 5) byFirst_.push_back(static_cast<int>(i));
  // Positions in nets_, not net numbers. Stable, so nets with the same first keep their file
  // order.
  std::stable_sort(byFirst_.begin(), byFirst_.end(),
                   [&](int a, int b) { return nets_[a].first < nets_[b].first; });
  sorted_ = true;
  // Touching ranges are allowed, as first itself is not part of a range: 10, 12 followed by 12, 15
  // share no segment.
  for (size_t i = 1; i < byFirst_.size(); ++i)
    if (nets_[byFirst_[i]].first < nets_[byFirst_[i - 1]].last) sorted_ = false;
  return true;
}

// The pointer refers into nets_ and is void after the next Load() or Parse().
const Net* NetIndex::NetOfSegment(std::int32_t number) const {
  if (sorted_) {
    // Ranges do not overlap, so the only candidate is the last net starting below number.
    auto it = std::upper_bound(byFirst_.begin(), byFirst_.end(), number,
                               [&](std::int32_t v, int i) { return v <= nets_[i].first; });
    // With nets 10, 12 and 12, 15, number 12 stops at the second and steps back to the first,
    // which holds it; 16 steps back to the second and fails its upper end.
    if (it == byFirst_.begin()) return nullptr;
    const Net& n = nets_[*std::prev(it)];
    return n.first < number && number <= n.last ? &n : nullptr;
  }
  // With overlapping ranges several nets may match; the first in file order is taken.
  for (const Net& n : nets_)
    if (n.wordCount > 5 && n.first < number && number <= n.last) return &n;
  return nullptr;
}

bool NetList::Load(std::string_view path) {
  text_.clear();
  return psys::read_file(path, text_);
}

std::vector<PinEntry> NetList::Entries(int first, int count) const {
  std::vector<PinEntry> out;
  if (first < 1 || count < 1) return out;
  for (long r = first; r < static_cast<long>(first) + count; ++r) {
    const size_t at = static_cast<size_t>(r - 1) * kListRecordBytes;
    if (at >= text_.size()) break;
    // Cuts off CR LF and accepts a shorter last record.
    std::string_view rec(text_.data() + at, std::min<size_t>(80, text_.size() - at));
    for (size_t pos = 4; pos + 9 <= rec.size() && rec[pos] != ':' && rec[pos] != ';'; pos += 9) {
      // Gives up on this record only; the next one is still read.
      if (rec[pos + 5] != ',' || rec[pos + 8] != ',') break;
      out.push_back({number_field(rec.substr(pos, 5)), number_field(rec.substr(pos + 6, 2))});
    }
  }
  return out;
}

bool ConnectionRefs(const Net& net, int i, const NetList* list, SegmentRefs& out) {
  out = SegmentRefs{};
  // k pins give segments 1 to k - 1; the last pin starts none.
  if (i < 1 || i >= static_cast<int>(net.elements.size())) return false;
  out.ref1 = net.elements[static_cast<size_t>(i - 1)];
  out.ref3 = net.elements[static_cast<size_t>(i)];
  if (!list) return true;
  // The i-th entry (counting those with an element) gives the first pin; the
  // next entry of the other element after it gives the second.
  int counted = 0;
  bool haveFirst = false;
  for (const PinEntry& e : list->Entries(net.listRecord, net.listCount)) {
    if (!haveFirst) {
      if (e.element != 0) ++counted;
      // For elements 5, 7 and entries 5 pin 3, 0, 7 pin 12, segment 1 gets ref2 = 3, passes the
      // zero and gets ref4 = 12. If the i-th entry names another element, ref2 and ref4 stay 0 and
      // the result is still true.
      if (counted == i && e.element == out.ref1 && e.element != 0) {
        out.ref2 = e.pin;
        haveFirst = true;
      }
    } else if (e.element == out.ref3) {
      out.ref4 = e.pin;
      break;
    }
  }
  return true;
}

} // namespace netfiles
