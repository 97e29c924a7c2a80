// Sheet files: one text command per table text, "x,y,2.5 text;", the first
// sheet holding 27 table lines and every later one 30; each sheet starts at
// the same top row.
#include "companions/specific/specific.h"

#include <algorithm>
#include <cstdio>

#include "companions/common/record_files.h"
#include "platform/sys/sys.h"

namespace specific {
namespace {

constexpr size_t kMaxCommand = 79;

std::string sheet_name(int k) {
  char name[16];
  std::snprintf(name, sizeof name, k == 1 ? "%04d.g" : "%04d.G", k);
  return name;
}

std::string coordinate(double v) {
  std::string s = psys::format_fixed(v, 7, 2);
  return s.substr(std::min(s.find_first_not_of(' '), s.size()));
}

std::string command(double x, double y, std::string_view text) {
  std::string head = coordinate(x) + "," + coordinate(y) + ",2.5 ";
  if (head.size() + text.size() + 1 > kMaxCommand) text = text.substr(0, kMaxCommand - 1 - head.size());
  return head + std::string(text) + ";";
}

// A sheet file is written anew, never over the rest of an older one.
bool open_sheet(rec::TextFile& f, int k) {
  const std::string name = sheet_name(k);
  if (psys::file_exists(name)) psys::delete_file(name);
  return f.open(name) == rec::kOk;
}

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The commands of one table line at height y.
std::vector<std::string> commands_of(const std::string& raw, double y) {
  std::string_view line(raw);
  size_t end = line.find_last_not_of(' ');
  if (end == std::string_view::npos) return {};
  line = line.substr(0, end + 1);
  if (line.front() == '!' && line.back() != '!') // heading
    return {command(96.5 - double(line.size()), y, line.substr(1))};
  std::vector<std::string> out;
  size_t start = 0;
  for (int cell = 0; cell < 4 && start < line.size(); ++cell) {
    size_t bang = line.find('!', start);
    std::string_view text = line.substr(start, bang == std::string_view::npos ? line.npos : bang - start);
    if (!blank(text)) out.push_back(command(kCellX[cell], y, text));
    if (bang == std::string_view::npos) break;
    start = bang + 1;
  }
  return out;
}

} // namespace

int write_sheets(const std::vector<std::string>& table) {
  int sheets = 1;
  int lines_on_sheet = 0;
  int commands_on_sheet = 0;
  double y = kFirstY;
  rec::TextFile sheet;
  bool ok = open_sheet(sheet, 1);
  for (const auto& line : table) {
    if (lines_on_sheet == (sheets == 1 ? kFirstSheetLines : kSheetLines)) {
      ok &= sheet.close() == rec::kOk;
      ++sheets;
      lines_on_sheet = commands_on_sheet = 0;
      y = kFirstY;
      ok &= open_sheet(sheet, sheets);
    }
    for (const auto& c : commands_of(line, y)) {
      ok &= sheet.write_line(c) == rec::kOk;
      ++commands_on_sheet;
    }
    ++lines_on_sheet;
    y -= kLineStep;
  }
  if (commands_on_sheet == 0) {
    sheet.close(rec::Disposition::Delete);
    --sheets;
  } else {
    ok &= sheet.close() == rec::kOk;
  }
  return ok ? sheets : -1;
}

} // namespace specific
