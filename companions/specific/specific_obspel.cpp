// obspel: the component list to the table text and the sheets.
#include "companions/specific/specific.h"

#include "companions/common/record_files.h"
#include "platform/sys/sys.h"

namespace specific {
namespace {

constexpr const char* kList = "Podspec.blk";
constexpr const char* kTable = "Podspec.txt";

std::string g_report;

// Succeeds only when reading stops at the end of the file. Any other code gives false, even though
// `lines` then holds what was read before it.
bool read_lines(const char* name, std::vector<std::string>& lines) {
  rec::TextFile f;
  if (f.open(name, rec::Status::Existing) != rec::kOk) return false;
  std::string line;
  int rc;
  while ((rc = f.read_line(line)) == rec::kOk) lines.push_back(line);
  f.close();
  return rc == rec::kEndOfFile;
}

bool write_table(const std::vector<std::string>& table) {
  rec::TextFile f;
  if (f.open(kTable) != rec::kOk) return false;
  for (const auto& line : table) {
    // Lines are padded to the table width; a longer one is kept whole.
    std::string padded = line;
    // Padding does not alter the sheets, because commands_of cuts trailing blanks before it splits
    // a line.
    if (padded.size() < size_t(kTableWidth)) padded.resize(kTableWidth, ' ');
    f.write_line(padded);
  }
  return f.close() == rec::kOk;
}

std::int32_t obspel() {
  g_report.clear();
  std::vector<std::string> records;
  const bool have_list = read_lines(kList, records);
  // A list that cannot be opened or read to its end counts as absent, and the existing table goes
  // to the sheets without being rebuilt.
  if (!have_list) {
    std::vector<std::string> table;
    if (!psys::file_exists(kTable) || !read_lines(kTable, table)) {
      g_report = "neither Podspec.blk nor Podspec.txt can be read";
      return 0;
    }
    int sheets = write_sheets(table);
    if (sheets < 0) g_report = "a sheet file could not be written";
    specific_ISQ = sheets < 0 ? 0 : sheets;
    return sheets < 0 ? 0 : 1;
  }
  std::vector<Group> groups;
  std::string error;
  // Parsing comes before the delete below, so a malformed list leaves the old Podspec.txt in
  // place.
  if (!parse_list(records, groups, error)) {
    g_report = "Podspec.blk: " + error;
    specific_ISQ = 0;
    return 0;
  }
  if (psys::file_exists(kTable)) psys::delete_file(kTable);
  const auto table = build_table(groups);
  const bool written = write_table(table);
  // The sheets come from the table in memory, so they are attempted even when Podspec.txt failed.
  // In that case specific_ISQ can hold their count while the result is 0.
  int sheets = write_sheets(table);
  specific_ISQ = sheets < 0 ? 0 : sheets;
  if (!written) g_report = "Podspec.txt could not be written";
  else if (sheets < 0) g_report = "a sheet file could not be written";
  return written && sheets >= 0 ? 1 : 0;
}

} // namespace

// The pointer refers to g_report's own buffer, so use or copy the text before the next obspel,
// which clears it.
const char* report() { return g_report.c_str(); }

} // namespace specific

using namespace specific;

extern "C" {

std::int32_t specific_ISQ = 0;

// Callers bind by export number, so every exception ends here as a 0 with a reason in g_report.
std::int32_t specific_obspel() {
  try {
    return obspel();
  } catch (...) { // nothing is thrown across the library boundary
    g_report = "the specification could not be built (out of memory)";
    return 0;
  }
}

const CompanionExport specific_exports[] = {
    {1, "_ISQ", &specific_ISQ},
    {2, "obspel", companion_export_address(&specific_obspel)},
};
const std::int32_t specific_export_count =
    static_cast<std::int32_t>(sizeof(specific_exports) / sizeof(specific_exports[0]));

} // extern "C"
