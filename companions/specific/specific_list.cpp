// The component list: groups of a two-digit header (K lines back to the
// previous header, N lines of the group with the header) and N - 1 text
// lines; a header without text lines closes the list. The groups are found
// by walking forward from the first header, so a back-link never decides
// where a group starts; it is only checked to stay inside the list.
#include "companions/specific/specific.h"

namespace specific {
namespace {

constexpr size_t kColumns = 80;

std::string text_line(const std::vector<std::string>& records, size_t i) {
  return i < records.size() ? records[i].substr(0, kColumns) : std::string();
}

bool digit_or_blank(char c, int& v) {
  if (c == ' ') {
    v = 0;
    return true;
  }
  if (c < '0' || c > '9') return false;
  v = c - '0';
  return true;
}

} // namespace

bool parse_list(const std::vector<std::string>& records, std::vector<Group>& groups,
                std::string& error) {
  groups.clear();
  size_t at = 0;
  while (at < records.size()) {
    const std::string& h = records[at];
    int k = 0, n = 0;
    if (h.empty() || !digit_or_blank(h[0], k) || !digit_or_blank(h.size() > 1 ? h[1] : ' ', n) ||
        h[0] == ' ') {
      error = "line " + std::to_string(at + 1) + " should be a group header";
      return false;
    }
    if (size_t(k) > at) {
      error = "the back-link in line " + std::to_string(at + 1) + " points before the list";
      return false;
    }
    if (n <= 1) return true; // the closing header
    if (at + size_t(n) > records.size()) {
      error = "the group at line " + std::to_string(at + 1) + " runs past the end of the list";
      return false;
    }
    Group g;
    g.name = text_line(records, at + 1);
    if (n > 2) g.designators = text_line(records, at + 2);
    if (n > 3) g.parameters = text_line(records, at + 3);
    if (n > 4) g.remark = text_line(records, at + 4);
    groups.push_back(std::move(g));
    at += size_t(n);
  }
  return true;
}

std::string group_key(std::string_view name) {
  size_t end = name.find_last_not_of(' ');
  std::string key(name.substr(0, end == std::string_view::npos ? 0 : end + 1));
  for (char& ch : key) {
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || c >= 0xE0) {
      c -= 0x20; // Latin and а..я
    } else {
      switch (c) { // the other Cyrillic letters of the code page
        case 0xB8: c = 0xA8; break; // ё
        case 0x90: c = 0x80; break; // ђ
        case 0x83: c = 0x81; break; // ѓ
        case 0x9A: case 0x9C: case 0x9D: case 0x9E: case 0x9F: c -= 0x10; break; // љ њ ќ ћ џ
        case 0xA2: c = 0xA1; break; // ў
        case 0xBC: c = 0xA3; break; // ј
        case 0xB4: c = 0xA5; break; // ґ
        case 0xBA: c = 0xAA; break; // є
        case 0xBF: c = 0xAF; break; // ї
        case 0xB3: c = 0xB2; break; // і
        case 0xBE: c = 0xBD; break; // ѕ
        default: break;
      }
    }
    ch = static_cast<char>(c);
  }
  return key;
}

} // namespace specific
