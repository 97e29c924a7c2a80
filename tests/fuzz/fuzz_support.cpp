/*
 * Gives the fuzz targets a private folder and a way to carry several files in one input. Pack
 * builds such an input for the seeds, Unpack turns any bytes back into named files, and PutFiles
 * writes them relative to the current directory, so WorkDir has to run first.
 */
#include "tests/fuzz/fuzz_target.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace fuzz {

const std::string& WorkDir() {
  static const std::string dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orv-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    if (chdir(tmpl.c_str()) != 0) std::abort();
    // The folder goes with the process, however it ends normally.
    static const std::string keep = tmpl;
    // Registered after keep is constructed, so at exit the handler runs before keep is destroyed.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(keep, ec);
    });
    return tmpl;
  }();
  return dir;
}

std::string ReadAll(const std::string& path) {
  std::string s;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

std::vector<std::pair<std::string, std::string>> Unpack(const std::uint8_t* data, std::size_t size,
                                                        const std::vector<std::string>& names) {
  std::vector<std::pair<std::string, std::string>> files;
  if (size == 0 || names.empty()) return files;
  std::size_t at = 0;
  // The remainder limits an input to seven files: a count byte of 9 gives one.
  const std::size_t count = data[at++] % 8;
  for (std::size_t i = 0; i < count && at < size; ++i) {
    const std::string& name = names[data[at++] % names.size()];
    std::uint32_t len = 0;
    // Length bytes missing at the end count as zero; 2C 01 00 00 gives 300.
    for (int b = 0; b < 4; ++b) len |= at < size ? std::uint32_t(data[at++]) << (8 * b) : 0u;
    const std::size_t take = std::min<std::size_t>(len, size - at);
    files.emplace_back(name, std::string(reinterpret_cast<const char*>(data + at), take));
    at += take;
  }
  return files;
}

std::string Pack(const std::vector<std::pair<int, std::string>>& files) {
  // Unpack takes this byte modulo 8, so only up to seven files survive the round trip.
  std::string out(1, static_cast<char>(files.size()));
  for (const auto& [index, bytes] : files) {
    out += static_cast<char>(index);
    const std::uint32_t len = static_cast<std::uint32_t>(bytes.size());
    for (int b = 0; b < 4; ++b) out += static_cast<char>((len >> (8 * b)) & 0xFF);
    out += bytes;
  }
  return out;
}

void PutFiles(const std::vector<std::pair<std::string, std::string>>& files,
              const std::vector<std::string>& names) {
  std::error_code ec;
  // Clears files left by the previous input, so a name absent from this one is really missing.
  for (const std::string& n : names) std::filesystem::remove(n, ec);
  for (const auto& [name, bytes] : files) {
    std::filesystem::path p(name);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    if (std::FILE* f = std::fopen(name.c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }
}

} // namespace fuzz
