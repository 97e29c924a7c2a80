// Every file below a folder, by its name relative to the folder, with its
// bytes: two trees compare equal only when no file changed. With `folders`,
// every folder is listed too (by a mark), so a folder made or removed shows.
#pragma once

#include <map>
#include <string>

#include "platform/sys/sys.h"

inline std::map<std::string, std::string> FolderTree(const std::string& dir, bool folders = false) {
  std::map<std::string, std::string> out;
  for (const std::string& sub : psys::list_subdirs(dir)) {
    if (folders) out[sub + "/"] = "<folder>";
    for (auto& [name, bytes] : FolderTree(psys::join_path(dir, sub), folders)) out[sub + "/" + name] = bytes;
  }
  for (const std::string& name : psys::list_dir(dir, "*")) {
    std::string bytes;
    psys::read_file(psys::join_path(dir, name), bytes);
    out[name] = bytes;
  }
  return out;
}
