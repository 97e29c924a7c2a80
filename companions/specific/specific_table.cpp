// The table: a blank line and a heading per group name, then the entries of
// every group with that name (compared without regard to case), each entry
// as row lines "designator!name!quantity!remark!" whose columns wrap
// independently.
#include "companions/specific/specific.h"

#include <cstdlib>

#include "platform/sys/sys.h"

namespace specific {
namespace {

constexpr size_t kHeadingPiece = 54, kNamePiece = 54, kRemarkPiece = 21;

std::string_view trim_right(std::string_view s) {
  size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

std::string_view trim(std::string_view s) {
  s = trim_right(s);
  size_t start = s.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : s.substr(start);
}

// The number at the end of a range end ("R12" -> 12); -1 when it has none.
long long trailing_number(std::string_view s) {
  s = trim(s);
  size_t start = s.size();
  while (start > 0 && s[start - 1] >= '0' && s[start - 1] <= '9') --start;
  if (start == s.size() || s.size() - start > 9) return -1;
  return std::atoll(std::string(s.substr(start)).c_str());
}

std::vector<std::string> pieces(std::string_view s, size_t size) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size(); i += size) out.emplace_back(s.substr(i, size));
  return out;
}

size_t bangs(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += c == '!';
  return n;
}

void write_entry(const Group& g, std::vector<std::string>& table) {
  const size_t first = table.size();
  std::string_view des = trim_right(g.designators);
  std::string quantity;
  if (des.empty()) {
    table.emplace_back("!");
  } else {
    quantity = psys::fortran_i(designator_quantity(des), 3);
    for (auto& line : wrap_designators(des)) table.push_back(line + "!");
  }
  auto row = [&](size_t k) -> std::string* {
    return first + k < table.size() ? &table[first + k] : nullptr;
  };
  auto names = pieces(trim_right(g.parameters), kNamePiece);
  for (size_t k = 0; k < names.size(); ++k) {
    if (auto* line = row(k))
      *line += names[k] + "!";
    else
      table.push_back("!" + names[k] + "!");
  }
  auto remarks = pieces(trim_right(g.remark), kRemarkPiece);
  for (size_t k = 0; k < remarks.size(); ++k) {
    if (auto* line = row(k))
      *line += (bangs(*line) >= 2 ? "!" : "!!") + remarks[k] + "!";
    else
      table.push_back("!!!" + remarks[k] + "!");
  }
  if (quantity.empty()) return;
  std::string& last = table.back();
  size_t second = last.find('!');
  if (second != std::string::npos) second = last.find('!', second + 1);
  if (second == std::string::npos) {
    last += "!" + quantity + "!";
  } else {
    last.insert(second + 1, quantity);
    // Without a remark nothing closes the quantity cell yet.
    if (last.find('!', second + 1 + quantity.size()) == std::string::npos) last += "!";
  }
}

} // namespace

int designator_quantity(std::string_view designators) {
  long long total = 0;
  size_t start = 0;
  while (start <= designators.size()) {
    size_t comma = designators.find(',', start);
    if (comma == std::string_view::npos) comma = designators.size();
    std::string_view item = designators.substr(start, comma - start);
    size_t dash = item.find('-');
    if (trim(item).empty()) {
      // An empty place between commas names no component.
    } else if (dash == std::string_view::npos) {
      total += 1;
    } else {
      long long a = trailing_number(item.substr(0, dash));
      long long b = trailing_number(item.substr(dash + 1));
      // A reversed range counts its members as well; a range without
      // numbers at both ends counts as one designator.
      total += (a < 0 || b < 0) ? 1 : std::llabs(b - a) + 1;
    }
    if (total > 1000000) total = 1000000; // far beyond the 3-column field already
    start = comma + 1;
  }
  return static_cast<int>(total);
}

std::vector<std::string> wrap_designators(std::string_view designators) {
  std::string text;
  int ranges = 0;
  bool comma = false;
  for (char c : designators) {
    if (c == '-') {
      text += "...";
      ++ranges;
    } else {
      text += c;
      comma |= c == ',';
    }
  }
  if (text.size() <= 11 || (text.size() <= 13 && ranges == 1 && !comma)) return {text};

  struct Break {
    size_t at; // 1-based column of the comma or of the range's first dot
    bool range;
  };
  std::vector<Break> breaks;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ',') breaks.push_back({i + 1, false});
    if (text.compare(i, 3, "...") == 0 && (i == 0 || text[i - 1] != '.')) {
      breaks.push_back({i + 1, true});
      i += 2;
    }
  }
  breaks.push_back({text.size(), false}); // the end of the text

  std::vector<std::string> lines;
  size_t s = 1;
  const Break* prev = nullptr;
  for (size_t i = 0; i < breaks.size(); ++i) {
    const Break& b = breaks[i];
    const bool is_end = i + 1 == breaks.size();
    size_t length = b.at - s + 1 + (b.range && !is_end ? 2 : 0);
    size_t allowance = prev && prev->range ? 12 : 11;
    if (length > allowance && prev) {
      if (!prev->range && prev->at >= s) {
        lines.push_back(text.substr(s - 1, prev->at - s + 1));
        s = prev->at + 1;
      } else if (prev->range && prev->at > s) {
        // The dots close this line and open the next one.
        lines.push_back(text.substr(s - 1, prev->at + 2 - s + 1));
        s = prev->at;
      }
    }
    prev = &b;
  }
  if (s <= text.size()) lines.push_back(text.substr(s - 1));
  return lines;
}

std::vector<std::string> build_table(const std::vector<Group>& groups) {
  std::vector<std::string> table;
  std::vector<std::string> keys;
  for (const auto& g : groups) keys.push_back(group_key(g.name));
  for (size_t i = 0; i < groups.size(); ++i) {
    if (keys[i].empty()) {
      table.emplace_back();
      write_entry(groups[i], table);
      continue;
    }
    bool written = false;
    for (size_t j = 0; j < i && !written; ++j) written = keys[j] == keys[i];
    if (written) continue;
    table.emplace_back();
    for (auto& piece : pieces(trim_right(groups[i].name), kHeadingPiece)) table.push_back("!" + piece);
    write_entry(groups[i], table);
    for (size_t j = i + 1; j < groups.size(); ++j)
      if (keys[j] == keys[i]) write_entry(groups[j], table);
  }
  return table;
}

} // namespace specific
