// A temporary working folder for the specification tests: created with mkdtemp,
// made current, and removed (with the previous folder restored) at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/sys/sys.h"

class SpecificTestFolder {
public:
  SpecificTestFolder() : previous_(psys::current_dir()) {
    char name[] = "/tmp/specific_testXXXXXX";
    if (mkdtemp(name)) path_ = name;
    psys::set_current_dir(path_);
  }
  ~SpecificTestFolder() {
    psys::set_current_dir(previous_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  void put(const std::string& name, const std::string& bytes) const {
    psys::write_file(psys::join_path(path_, name), bytes);
  }
  void copy_in(const std::string& from_dir, const std::string& name) const {
    psys::copy_file(psys::join_path(from_dir, name), psys::join_path(path_, name));
  }

private:
  std::string previous_;
  std::string path_;
};
