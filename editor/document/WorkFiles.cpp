/*
 * Builds the paths of a document's work folders from the fields of g_doc, makes those folders
 * current on request, and deletes, lists, rewrites or replaces files. The folder functions return
 * an empty string when they have no folder to give, and WorkFilePath passes it on, so an unset
 * folder does not turn into a path relative to the current one. FileReplacement goes through
 * open(), write(), then finish() and place(), or commit() for both; ok_ carries any earlier
 * failure forward to finish().
 */
#include "editor/document/WorkFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "editor/state/DocumentState.h"
#include "platform/sys/sys.h"

namespace workfiles {

namespace {

bool is_regular_file(const std::string& path) { return psys::file_exists(path); }

// Model subfolder of dir when one exists, else dir itself.
std::string with_model_subfolder(const std::string& dir) {
  std::string sub = WorkFilePath(dir, "Model");
  return psys::dir_exists(sub) ? sub : dir;
}

// A relative name that stays inside its folder: no root, no "..".
bool stays_inside(std::string_view relName) {
  // Backslashes are turned first, so Serv\..\x splits into three components and the middle one is
  // refused. Whole components are compared: a name such as "..x" passes.
  std::string n = psys::to_slashes(relName);
  if (n.empty() || n[0] == '/') return false;
  size_t pos = 0;
  while (pos <= n.size()) {
    size_t next = n.find('/', pos);
    if (next == std::string::npos) next = n.size();
    if (n.compare(pos, next - pos, "..") == 0 && next - pos == 2) return false;
    pos = next + 1;
  }
  return true;
}

// The empty result of a failed folder lookup ends here, before the process's current folder is
// touched.
std::string enter(const std::string& dir) {
  if (dir.empty() || !psys::set_current_dir(dir)) return std::string();
  return dir;
}

} // namespace

std::string WorkFilePath(std::string_view dir, std::string_view relName) {
  if (dir.empty()) return std::string();
  return psys::resolve_path(psys::join_path(dir, relName));
}

bool IsRealFolder(std::string_view dir) {
  std::string d = psys::to_slashes(dir);
  return !d.empty() && d[0] == '/' && psys::dir_exists(psys::resolve_path(d));
}

std::string ModelWorkDir() {
  if (!IsRealFolder(g_doc.ModelFolder)) return std::string();
  return with_model_subfolder(psys::resolve_path(psys::to_slashes(g_doc.ModelFolder)));
}

std::string DrawingDir(bool thenModel) {
  if (g_doc.DrawingPath.empty()) return std::string();
  std::string dir = psys::folder_of(psys::resolve_path(g_doc.DrawingPath));
  if (!IsRealFolder(dir)) return std::string();
  return thenModel ? with_model_subfolder(dir) : dir;
}

std::string SnapshotDir() {
  if (g_doc.ModelFolder.empty()) return std::string();
  return WorkFilePath(g_doc.ModelFolder, "Tmp");
}

std::string EnterModelFolder() { return enter(ModelWorkDir()); }

std::string EnterStartFolder() {
  return IsRealFolder(g_doc.StartFolder) ? enter(psys::resolve_path(g_doc.StartFolder)) : std::string();
}

std::string EnterDrawingFolder(bool thenModel) { return enter(DrawingDir(thenModel)); }

bool DeleteWorkFile(std::string_view dir, std::string_view relName) {
  if (!IsRealFolder(dir) || !stays_inside(relName)) return false;
  std::string d = psys::resolve_path(psys::to_slashes(dir));
  // Tested on the resolved path, because "/" itself passes IsRealFolder.
  if (d == "/") return false;
  std::string path = WorkFilePath(d, relName);
  if (!is_regular_file(path)) return true; // missing, or a folder of that name: nothing to do
  return psys::delete_file(path);
}

bool OverwriteFile(const std::string& path, std::string_view bytes) {
  std::FILE* f = psys::open_file(path, "r+b");
  // "wb" empties a file on opening, so it is used only where none exists; an existing file that
  // cannot be opened for update is a failure.
  if (!f && !psys::file_exists(path)) f = psys::open_file(path, "wb");
  if (!f) return false;
  // The flush must come before the cut, which works on the descriptor beneath the stdio buffer.
  // Writing 10 bytes over 25 leaves 15 old ones for ftruncate to remove.
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0 &&
            ::ftruncate(fileno(f), static_cast<off_t>(bytes.size())) == 0;
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

std::string NumberedResultName(int k) {
  std::string digits = psys::format_int(k, 4);
  // The number comes padded with spaces to four places: 12 becomes 0012 and the name S0012.I.
  for (char& c : digits)
    if (c == ' ') c = '0';
  return "S" + digits + ".I";
}

std::vector<std::string> NumberedResults(std::string_view dir) {
  std::vector<std::string> out;
  if (dir.empty()) return out;
  for (int k = 1;; ++k) {
    std::string path = WorkFilePath(dir, NumberedResultName(k));
    if (!is_regular_file(path)) break;
    out.push_back(path);
  }
  return out;
}

int CreateTempBeside(const std::string& target, const struct stat* old, std::string& temp, bool& modeSet) {
  const std::string dir = psys::folder_of(target);
  temp = (dir.empty() ? std::string() : dir + "/") + "." + psys::file_name_of(target) + ".XXXXXX";
  // mkostemp replaces the X's in temp itself, so temp then holds the real name for the later
  // rename or unlink.
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  mode_t mode = old ? old->st_mode & 07777 : 0;
  if (!old) {
    // The mask can be read only by setting it, so it is put back at once. With a mask of 022 a new
    // file gets 0644, where mkostemp alone would leave 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  modeSet = ::fchmod(fd, mode) == 0;
  return fd;
}

bool FileReplacement::open(const std::string& path) {
  abandon();
  // Raw calls below: the file system's own bytes of the name.
  target_ = psys::native_path(path);
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  // A rename needs write permission on the folder, not on the file, so a read-only target has to
  // be refused here.
  if (exists && (!S_ISREG(st.st_mode) || ::access(target_.c_str(), W_OK) != 0)) return false;
  // ok_ receives modeSet: if the permissions could not be set, flush() writes nothing and finish()
  // fails.
  fd_ = CreateTempBeside(target_, exists ? &st : nullptr, temp_, ok_);
  if (fd_ < 0) return false;
  buf_.reserve(64 << 10);
  return true;
}

void FileReplacement::flush() {
  // A write may take only part of the buffer, so the loop goes on from done; an interrupted call
  // is repeated. After a failure the remaining bytes are dropped and ok_ stays false.
  for (std::size_t done = 0; ok_ && done < buf_.size();) {
    ssize_t n = ::write(fd_, buf_.data() + done, buf_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok_ = false;
    else done += static_cast<std::size_t>(n);
  }
  buf_.clear();
}

void FileReplacement::write(std::string_view bytes) {
  if (fd_ < 0) return;
  if (buf_.size() + bytes.size() > buf_.capacity()) flush();
  buf_.append(bytes);
  bytes_ += bytes.size();
}

bool FileReplacement::commit() { return finish() && place(); }

bool FileReplacement::finish() {
  if (fd_ < 0) return false;
  flush();
  // close() stands first so that the descriptor is released even when ok_ is already false; its
  // own error counts as a failed write.
  ok_ = ::close(fd_) == 0 && ok_;
  fd_ = -1;
  if (!ok_) {
    ::unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  finished_ = true;
  return true;
}

bool FileReplacement::place() {
  if (!finished_) return false;
  finished_ = false;
  ok_ = ::rename(temp_.c_str(), target_.c_str()) == 0;
  if (!ok_) ::unlink(temp_.c_str());
  temp_.clear();
  return ok_;
}

void FileReplacement::abandon() {
  if (fd_ >= 0) ::close(fd_);
  // After a failed mkostemp, temp_ names a file that was not created, so the name alone is no
  // reason to unlink.
  if ((fd_ >= 0 || finished_) && !temp_.empty()) ::unlink(temp_.c_str());
  fd_ = -1;
  finished_ = false;
  temp_.clear();
  buf_.clear();
  bytes_ = 0;
}

} // namespace workfiles
