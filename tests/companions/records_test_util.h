// Helpers shared by the record-file tests: a private temporary folder that is
// also the current folder for the test, and byte-string helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <unistd.h>

namespace rectest {

// Gives each test a new folder and makes it the current one. The current folder belongs to the
// whole process, so two such tests cannot run side by side in threads.
class TempDirTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/orv_records_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // Leave the folder before it is deleted.
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string dir_;
  std::filesystem::path old_;
};

inline std::string slurp(const std::string& path) {
  // A file that cannot be opened gives "", just like an empty one.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void spit(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the file is complete for the next
  // reader.
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

inline std::string hex(const std::string& s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that bytes from 80 up shift to a digit index of 0 to 15.
  for (unsigned char c : s) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

} // namespace rectest
