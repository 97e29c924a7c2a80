// The model's connection index (Serv\Nvesk.ink) and net list (Serv\Shcepn.g),
// read once and checked, for the drawing reader, the routing task and the
// connection list.
//
// Nvesk.ink: records of 240 bytes, little-endian 16-bit words. Record 1 word 1
// is L, the last record in use; net j occupies record 2j (its word count
// W = k + 4) and record 2j + 1 (the k pin elements, then first object, last
// object, first net-list record, net-list record count).
// Shcepn.g: records of 80 columns and CR LF; a net's records hold pin entries
// of 9 columns from column 5 ("eeeee,pp,"), ended by ':' or ';'.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace netfiles {

inline constexpr int kIndexRecordBytes = 240;
inline constexpr int kListRecordBytes = 82;
inline constexpr int kMaxPins = 50;

struct Net {
  int j = 0;                          // the net's count record is 2j
  std::int32_t wordCount = 0;         // W = pins + 4
  std::vector<std::int16_t> elements; // the W - 4 pin elements
  std::int16_t first = 0, last = 0;   // its segments are numbered first+1 .. last
  std::int16_t listRecord = 0, listCount = 0;
  // Byte offset of the four trailer words in the index file.
  long trailerOffset = 0;
};

class NetIndex {
public:
  // False when the file cannot be read. A file that can be read but breaks
  // the layout (a word count outside 4..54, a net's records beyond the end
  // of the file, more segments than its pins can join) loads as damaged:
  // ok() is false, problem() says why, and nets() is empty.
  bool Load(std::string_view path);
  // The same on bytes already read from `path` (named in the messages).
  bool Parse(std::string_view path, std::string_view bytes);
  bool ok() const { return problem_.empty(); }
  const std::string& problem() const { return problem_; }
  std::int16_t lastRecord() const { return last_; }
  const std::vector<Net>& nets() const { return nets_; }
  // The first net whose segment range holds `number` (first < number <= last)
  // among those with at least two pins; null when none.
  const Net* NetOfSegment(std::int32_t number) const;

private:
  std::int16_t last_ = 1;
  std::vector<Net> nets_;
  std::string problem_;
  // Nets in ascending, non-overlapping ranges allow a binary search.
  std::vector<int> byFirst_;
  bool sorted_ = false;
};

struct PinEntry {
  std::int32_t element = 0;
  std::int32_t pin = 0; // -1 when the field holds no number (asterisks)
};

class NetList {
public:
  bool Load(std::string_view path);
  // The pin entries of records first .. first + count - 1, in order; records
  // beyond the file give nothing.
  std::vector<PinEntry> Entries(int first, int count) const;

private:
  std::string text_;
};

// The pins of connection segment i (1-based) of `net` as the net list names
// them: ref1/ref3 the elements it joins, ref2/ref4 their pins. False when i
// lies outside the net's pin list.
struct SegmentRefs {
  std::int32_t ref1 = 0, ref2 = 0, ref3 = 0, ref4 = 0;
};
bool ConnectionRefs(const Net& net, int i, const NetList* list, SegmentRefs& out);

} // namespace netfiles
