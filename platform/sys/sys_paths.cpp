/*
 * Lets 1251 paths with backslashes and any letter case work on a UTF-8 file system that tells case
 * apart. Functions that take a path to the disk first pass it through resolve_native, which tries
 * the spelling as given and otherwise walks the path, asking find_in_dir for each component.
 * Listings go the other way: native names are converted to 1251, and those it cannot hold are set
 * aside. Joining and splitting work on the text alone. No look-up is remembered, so each call sees
 * the disk as it is at that moment, and relative paths follow the process's current folder.
 */
#include "platform/sys/sys.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace psys {

namespace {

bool iequal(std::string_view a, std::string_view b) {
  // Code page 1251 has one byte per character, so names equal but for case have equal lengths.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold_cp1251(static_cast<unsigned char>(a[i])) != fold_cp1251(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool exists_exact(const std::string& p) {
  struct stat st;
  // stat follows symbolic links, so a link whose target is gone counts as missing.
  return ::stat(p.c_str(), &st) == 0;
}

// The entry of native folder `dir` whose name equals `name` (1251) without
// regard to case; an exact match wins. `found` is the entry's native name.
bool find_in_dir(const std::string& dir, const std::string& name, std::string& found) {
  const std::string native = cp1251_to_utf8(name);
  // An empty dir stands for the current folder, and the root must not get a second slash.
  std::string probe = dir.empty() ? native : (dir == "/" ? "/" + native : dir + "/" + native);
  if (exists_exact(probe)) {
    found = native;
    return true;
  }
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  // A folder that cannot be opened counts as having no match, so the caller keeps the given
  // spelling.
  if (!d) return false;
  bool ok = false;
  // Holds native names, since the caller builds a native path; the 1251 form in held serves just
  // for the comparison.
  std::vector<std::string> matches;
  std::string held;
  while (dirent* e = ::readdir(d))
    if (utf8_to_cp1251_exact(e->d_name, held) && iequal(held, name)) matches.emplace_back(e->d_name);
  ::closedir(d);
  if (!matches.empty()) {
    std::sort(matches.begin(), matches.end()); // deterministic when several differ only by case
    found = matches.front();
    ok = true;
  }
  return ok;
}

// The native path of a 1251 path: every existing component matched without
// regard to case, the rest converted as given.
std::string resolve_native(std::string_view path) {
  std::string p = to_slashes(path);
  if (p.empty()) return p;
  // Most paths exist as spelled: every component is then its own exact
  // match, which one look-up of the whole path shows.
  {
    std::string plain = p[0] == '/' ? "/" : "";
    for (size_t pos = 0; pos <= p.size();) {
      size_t next = p.find('/', pos);
      if (next == std::string::npos) next = p.size();
      // Skips empty components, so "a//b" is looked up as "a/b".
      if (next > pos) {
        if (!plain.empty() && plain.back() != '/') plain += '/';
        plain += cp1251_to_utf8(std::string_view(p).substr(pos, next - pos));
      }
      // After the last component next is p.size(), so this steps past the end and stops the loop.
      pos = next + 1;
    }
    if (exists_exact(plain)) return plain;
  }
  // With data/plan.TXT on disk, "DATA\Plan.txt" becomes "data/plan.TXT"; were the file absent, it
  // would become "data/Plan.txt", ready to be created in the existing folder.
  std::string out;
  size_t pos = 0;
  if (p[0] == '/') {
    out = "/";
    pos = 1;
  }
  bool resolving = true;
  while (pos <= p.size()) {
    size_t next = p.find('/', pos);
    if (next == std::string::npos) next = p.size();
    std::string comp = p.substr(pos, next - pos);
    pos = next + 1;
    if (comp.empty()) continue;
    std::string name = cp1251_to_utf8(comp);
    if (resolving && comp != "." && comp != "..") {
      std::string found;
      if (find_in_dir(out.empty() ? std::string() : (out.size() > 1 && out.back() == '/' ? out.substr(0, out.size() - 1) : out), comp, found))
        name = found;
      else
        resolving = false; // the rest does not exist yet: keep the given spelling
    }
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
  }
  return out;
}

} // namespace

std::string to_slashes(std::string_view path) {
  std::string s(path);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

std::string resolve_path(std::string_view path) {
  // Lossless: the components found on disk are names 1251 holds.
  return utf8_to_cp1251(resolve_native(path));
}

std::string native_path(std::string_view path) { return resolve_native(path); }

bool system_path(std::string_view native, std::string& out) { return utf8_to_cp1251_exact(native, out); }

std::string join_path(std::string_view dir, std::string_view name) {
  std::string d = to_slashes(dir), n = to_slashes(name);
  if (d.empty()) return n;
  // A name that starts at the root replaces dir instead of being appended.
  if (!n.empty() && n[0] == '/') return n;
  if (d.back() != '/') d += '/';
  return d + n;
}

std::string file_name_of(std::string_view path) {
  std::string p = to_slashes(path);
  size_t k = p.rfind('/');
  // A path ending in a slash has an empty last component.
  return k == std::string::npos ? p : p.substr(k + 1);
}

std::string folder_of(std::string_view path) {
  std::string p = to_slashes(path);
  size_t k = p.rfind('/');
  if (k == std::string::npos) return std::string();
  // "/plan" lies in the root; an empty result would mean the current folder.
  if (k == 0) return "/";
  return p.substr(0, k);
}

std::string lower_extension(std::string_view path) {
  // Looks at the last component alone, so a dot in a folder name, as in "run.1\plan", gives no
  // extension.
  std::string n = file_name_of(path);
  size_t k = n.rfind('.');
  if (k == std::string::npos) return std::string();
  std::string e = n.substr(k);
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

std::string current_dir_native() {
  std::vector<char> buf(4096);
  while (!::getcwd(buf.data(), buf.size())) {
    // ERANGE means the buffer is too small, so it is doubled and the call repeated; other errors
    // give up.
    if (errno != ERANGE) return std::string();
    buf.resize(buf.size() * 2);
  }
  return std::string(buf.data());
}

std::string current_dir() {
  std::string held;
  return system_path(current_dir_native(), held) ? held : std::string();
}

bool set_current_dir(std::string_view dir) {
  std::string r = resolve_native(dir);
  return !r.empty() && ::chdir(r.c_str()) == 0;
}

bool file_exists(std::string_view path) {
  struct stat st;
  std::string r = resolve_native(path);
  return !r.empty() && ::stat(r.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool dir_exists(std::string_view path) {
  struct stat st;
  std::string r = resolve_native(path);
  return !r.empty() && ::stat(r.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::int64_t file_size(std::string_view path) {
  struct stat st;
  std::string r = resolve_native(path);
  if (r.empty() || ::stat(r.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool copy_file(std::string_view from, std::string_view to) {
  std::string src = resolve_native(from), dst = resolve_native(to);
  struct stat ss, ds;
  if (::stat(src.c_str(), &ss) != 0 || !S_ISREG(ss.st_mode)) return false;
  // Copying a file onto itself would truncate it first.
  if (::stat(dst.c_str(), &ds) == 0 && ss.st_dev == ds.st_dev && ss.st_ino == ds.st_ino) return false;
  int in = ::open(src.c_str(), O_RDONLY);
  if (in < 0) return false;
  // The copy is written beside the target and renamed over it at the end, so a copy that breaks
  // off leaves the old target as it was. It shares the target's folder because rename cannot cross
  // file systems.
  std::string tmp = dst + ".orvtmp";
  // O_TRUNC discards what an interrupted earlier copy may have left under this name.
  int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0) { ok = false; break; }
    if (n == 0) break;
    // write may take fewer bytes than offered, so the rest of the chunk is offered again.
    for (ssize_t off = 0; off < n;) {
      ssize_t w = ::write(out, buf + off, static_cast<size_t>(n - off));
      if (w <= 0) { ok = false; break; }
      off += w;
    }
    if (!ok) break;
  }
  ::close(in);
  // close can report a write error that was held back, so it is checked before the rename replaces
  // the target.
  if (::close(out) != 0) ok = false;
  if (ok) ok = ::rename(tmp.c_str(), dst.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

bool rename_file(std::string_view from, std::string_view to) {
  // The target is matched without regard to case as well: renaming onto "PLAN.TXT" where only
  // plan.txt exists replaces that file and keeps its spelling.
  std::string src = resolve_native(from), dst = resolve_native(to);
  return !src.empty() && !dst.empty() && ::rename(src.c_str(), dst.c_str()) == 0;
}

bool delete_file(std::string_view path) {
  std::string r = resolve_native(path);
  struct stat st;
  // Folders are refused here.
  if (r.empty() || ::stat(r.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(r.c_str()) == 0;
}

bool create_dir(std::string_view path) {
  std::string r = resolve_native(path);
  if (r.empty()) return false;
  // Makes the last level only; the parent folder must exist.
  if (::mkdir(r.c_str(), 0755) == 0) return true;
  struct stat st;
  // A folder that is already there counts as success. errno is tested first because stat may
  // overwrite it.
  return errno == EEXIST && ::stat(r.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool wildcard_match(std::string_view pat, std::string_view name) {
  // star is the position of the latest * in the pattern and mark the place in the name up to which
  // it has swallowed characters. On a mismatch that star takes one character more and matching
  // resumes behind it. With "*.i" and "a.i.i", the first ".i" uses up the pattern too early, so
  // the star grows until it covers "a.i".
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  auto eq = [](char a, char b) {
    return fold_cp1251(static_cast<unsigned char>(a)) == fold_cp1251(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == '?' || eq(pat[p], name[n]))) {
      ++p;
      ++n;
    } else if (p < pat.size() && pat[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  // Pattern left over other than stars is a mismatch: "*.*" needs a dot in the name, so it does
  // not match "plan".
  return p == pat.size();
}

namespace {

enum class Entries { Files, FilesAndDirs, Dirs };

std::vector<std::string> list_entries(std::string_view dir, std::string_view pattern, Entries kind,
                                      std::vector<std::string>* refused) {
  std::vector<std::string> out;
  std::string r = resolve_native(dir.empty() ? std::string_view(".") : dir);
  DIR* d = ::opendir(r.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // Skips entries that cannot be examined, such as links to nothing.
    if (::stat((r + "/" + name).c_str(), &st) != 0) continue;
    const bool isDir = S_ISDIR(st.st_mode);
    // Folders drop out when only files are wanted, files when only folders are; sockets, devices
    // and the like are never listed.
    if (isDir ? kind == Entries::Files : (kind == Entries::Dirs || !S_ISREG(st.st_mode))) continue;
    std::string held;
    // Comes before the pattern test, so refused receives such names whether or not they would
    // match.
    if (!system_path(name, held)) {
      if (refused) refused->push_back(name);
      continue;
    }
    if (wildcard_match(pattern.empty() ? std::string_view("*") : pattern, held)) out.push_back(held);
  }
  ::closedir(d);
  // readdir gives no particular order; this one goes by the bytes of the 1251 names.
  std::sort(out.begin(), out.end());
  if (refused) std::sort(refused->begin(), refused->end());
  return out;
}

} // namespace

std::vector<std::string> list_dir(std::string_view dir, std::string_view pattern, bool with_dirs,
                                  std::vector<std::string>* refused) {
  return list_entries(dir, pattern, with_dirs ? Entries::FilesAndDirs : Entries::Files, refused);
}

std::vector<std::string> list_subdirs(std::string_view dir, std::vector<std::string>* refused) {
  return list_entries(dir, "*", Entries::Dirs, refused);
}

std::FILE* open_file(std::string_view path, const char* mode) {
  std::string r = resolve_native(path);
  if (r.empty()) return nullptr;
  return std::fopen(r.c_str(), mode);
}

bool read_file(std::string_view path, std::string& out) {
  std::FILE* f = open_file(path, "rb");
  if (!f) return false;
  // Cleared once the file is open, so out keeps its content if opening fails.
  out.clear();
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool write_file(std::string_view path, std::string_view data) {
  std::FILE* f = open_file(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // Buffered data may be written out only by fclose, so its failure means the file is incomplete.
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

} // namespace psys
