// The model's component list Podspec.blk: one entry per kind of component
// (group name, designators, parameters, remark), read by the specification.
//
// Layout (code page 1251, CR LF): a new list is the digit "0"; every entry
// completes the pending digit with "5" CR LF (header: back-link, line count),
// then four fields as "%-80s" CR LF, then the pending "5" of the next entry.
// With fields of at most 80 characters an entry takes 332 bytes, which is
// what going back an entry relies on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace complist {

inline constexpr const char* kFileName = "Podspec.blk";
inline constexpr int kFieldWidth = 80;

struct Entry {
  std::string name, designators, parameters, remark; // code page 1251
};

// The group name of the last entry written (kept for the whole run).
extern std::string LastComponentName;

// The list file while the dialog is open.
class SpecListFile {
public:
  SpecListFile() = default;
  ~SpecListFile() { Close(); }
  SpecListFile(const SpecListFile&) = delete;
  SpecListFile& operator=(const SpecListFile&) = delete;

  // Opens (or creates with "0") `folder`/Podspec.blk and positions at its
  // end. False with a message when the file cannot be opened or created.
  bool Open(const std::string& folder, std::string& error);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  // Whether the file holds more than its first digit.
  bool HasEntries() const;

  // Writes `e` at the current position (appends, or rewrites the entry that
  // Previous loaded) and positions at the end. Fields longer than 80
  // characters are cut so that the 332-byte stepping holds.
  bool Write(const Entry& e);

  enum class Back { Loaded, LoadedFirst, None };
  // Loads the entry before the current position and positions on its line
  // count digit. LoadedFirst: it is the first entry (nothing before it).
  // None: nothing before, or a back-link that is not a list digit.
  Back Previous(Entry& out);

  std::int64_t Position() const { return pos_; }

private:
  std::FILE* file_ = nullptr;
  std::int64_t pos_ = 0;
  std::int64_t Size() const;
};

} // namespace complist
