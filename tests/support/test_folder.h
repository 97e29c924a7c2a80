// A temporary working folder for a test: created with mkdtemp, made current,
// and removed (with the previous folder restored) at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/sys/sys.h"

class TestFolder {
public:
  explicit TestFolder(const std::string& prefix) : previous_(psys::current_dir()) {
    std::string name = "/tmp/" + prefix + "_testXXXXXX";
    if (mkdtemp(name.data())) path_ = name;
    psys::set_current_dir(path_);
  }
  ~TestFolder() {
    psys::set_current_dir(previous_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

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
