/*
 * Appends entries to the component list and steps back through them by byte arithmetic, with no
 * index. After Open and Write, pos_ is the end of the file; after Previous it lies inside the
 * header of the entry just loaded, so a Write that follows rewrites that entry in place and
 * returns to the end, while another Previous goes one entry further back.
 */
#include "editor/document/ComponentList.h"

#include "platform/sys/sys.h"

#include <cstring>

namespace complist {

std::string LastComponentName;

namespace {

std::string field_line(const std::string& text) {
  std::string s = text.size() > static_cast<std::size_t>(kFieldWidth) ? text.substr(0, kFieldWidth) : text;
  s.resize(kFieldWidth, ' ');
  return s + "\r\n";
}

std::string trim_right(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

} // namespace

bool SpecListFile::Open(const std::string& folder, std::string& error) {
  Close();
  const std::string path = psys::join_path(folder, kFileName);
  file_ = psys::open_file(path, "r+b");
  if (!file_) {
    // Mode w+b would empty an existing file, so creation is tried only when none is there.
    if (psys::file_exists(path) || !(file_ = psys::open_file(path, "w+b"))) {
      error = "Cannot open " + path;
      return false;
    }
    std::fputc('0', file_);
    std::fflush(file_);
  }
  pos_ = Size();
  return true;
}

void SpecListFile::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  pos_ = 0;
}

std::int64_t SpecListFile::Size() const {
  if (!file_) return 0;
  std::fseek(file_, 0, SEEK_END);
  return std::ftell(file_);
}

bool SpecListFile::HasEntries() const { return Size() > 1; }

bool SpecListFile::Write(const Entry& e) {
  if (!file_) return false;
  std::string block = "5\r\n";
  block += field_line(e.name);
  block += field_line(e.designators);
  block += field_line(e.parameters);
  block += field_line(e.remark);
  block += '5';
  std::fseek(file_, static_cast<long>(pos_), SEEK_SET);
  const bool ok = std::fwrite(block.data(), 1, block.size(), file_) == block.size() && std::fflush(file_) == 0;
  pos_ = Size();
  return ok;
}

SpecListFile::Back SpecListFile::Previous(Entry& out) {
  out = Entry{};
  if (!file_ || pos_ < 1) return Back::None;
  std::fseek(file_, static_cast<long>(pos_ - 1), SEEK_SET);
  const int c = std::fgetc(file_);
  // Only the list's own digits are followed: anything else is a damaged
  // file, and stepping by it would land in the middle of a field.
  if (c != '5') return Back::None;
  // '5' - '1' gives 4 field lines of 82 bytes; the 5 covers the back-link, the count digit, CR LF
  // and the pending digit. With one entry pos_ is 333, and 333 - 328 - 5 = 0.
  const std::int64_t start = pos_ - (c - '1') * 82 - 5;
  if (start < 0) return Back::None;
  char buf[4 + 4 * 82];
  std::fseek(file_, static_cast<long>(start), SEEK_SET);
  if (std::fread(buf, 1, sizeof buf, file_) != sizeof buf) return Back::None;
  const char k = buf[0];
  std::string* fields[4] = {&out.name, &out.designators, &out.parameters, &out.remark};
  for (int i = 0; i < 4; ++i) *fields[i] = trim_right(std::string(buf + 4 + i * 82, kFieldWidth));
  // Just past the back-link digit, where Write begins its block. For the first entry this is 1, so
  // a further Previous reads the '0' at offset 0 and returns None.
  pos_ = start + 1;
  return k == '5' ? Back::Loaded : Back::LoadedFirst;
}

} // namespace complist
