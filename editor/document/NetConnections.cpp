#include "editor/document/NetConnections.h"

#include <cstring>
#include <string>

#include "editor/document/NetFiles.h"
#include "editor/document/WorkFiles.h"
#include "editor/state/CoreMessages.h"
#include "platform/sys/sys.h"

namespace {

void put_word(std::string& bytes, long offset, std::int16_t v) {
  bytes[static_cast<size_t>(offset)] = static_cast<char>(v & 0xFF);
  bytes[static_cast<size_t>(offset) + 1] = static_cast<char>((v >> 8) & 0xFF);
}

bool replace(const std::string& path, const std::string& bytes) {
  workfiles::FileReplacement out;
  if (!out.open(path)) return false;
  out.write(bytes);
  return out.commit();
}

} // namespace

bool RemoveConnectionFromNets(std::int32_t net, std::int32_t* first, std::int32_t* last) {
  *first = *last = 0;
  const std::string dir = workfiles::EnterModelFolder();
  if (dir.empty()) return false;
  const std::string indexPath = workfiles::WorkFilePath(dir, workfiles::kNveskFile);
  const std::string listPath = workfiles::WorkFilePath(dir, workfiles::kShcepnFile);
  std::string bytes;
  if (!psys::read_file(indexPath, bytes)) return false;
  netfiles::NetIndex index;
  index.Load(indexPath);
  if (!index.ok()) {
    ShowCoreMessage(index.problem() + " The connection was left in the net files.");
    return false;
  }
  const netfiles::Net* target = nullptr;
  for (const netfiles::Net& n : index.nets())
    if (2 * n.j == net) target = &n;
  if (!target || net >= index.lastRecord()) {
    ShowCoreMessage("The connection index holds no net at record " + std::to_string(net) +
                    "; the net files were left as they were.");
    return false;
  }
  const std::int16_t d = static_cast<std::int16_t>(target->last - target->first);
  *first = target->first;
  *last = target->last;
  const long countAt = static_cast<long>(net - 1) * netfiles::kIndexRecordBytes;
  const long wordsAt = static_cast<long>(net) * netfiles::kIndexRecordBytes;
  put_word(bytes, countAt, 4);
  put_word(bytes, wordsAt, target->first);
  put_word(bytes, wordsAt + 2, target->first);
  put_word(bytes, wordsAt + 4, target->listRecord);
  put_word(bytes, wordsAt + 6, target->listCount);
  for (const netfiles::Net& n : index.nets()) {
    if (2 * n.j <= net || n.wordCount <= 5) continue;
    put_word(bytes, n.trailerOffset, static_cast<std::int16_t>(n.first - d));
    put_word(bytes, n.trailerOffset + 2, static_cast<std::int16_t>(n.last - d));
  }

  std::string list;
  const bool haveList = psys::read_file(listPath, list);
  if (haveList) {
    for (long r = target->listRecord; r < static_cast<long>(target->listRecord) + target->listCount; ++r) {
      const size_t at = static_cast<size_t>(r - 1) * netfiles::kListRecordBytes;
      if (r < 1 || at >= list.size()) break;
      const size_t end = std::min(list.size(), at + 80);
      for (size_t pos = at + 4; pos + 9 <= end && list[pos] != ':' && list[pos] != ';'; pos += 9) {
        if (list[pos + 5] != ',' || list[pos + 8] != ',') break;
        std::memcpy(&list[pos], "00000", 5);
      }
    }
  }
  if (!replace(indexPath, bytes) || (haveList && !replace(listPath, list))) {
    ShowCoreMessage("The net files in \"" + dir + "\" cannot be written.");
    return false;
  }
  return true;
}
