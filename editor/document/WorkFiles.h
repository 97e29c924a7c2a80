// The folders of a document and the fixed sets of work files that the file
// commands create, copy and delete. Every path is built from the folder it
// belongs to; nothing relies on whatever folder happens to be current.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace workfiles {

// Named sets, always handled in this order.
inline constexpr std::array<const char*, 5> kServiceFiles = {
    "Serv\\Zapis.ink", "Serv\\Nvesk.ink", "Serv\\Shcepn.g", "Serv\\Prizn.dat", "Serv\\Prizn1.dat"};
inline constexpr std::array<const char*, 12> kModelWorkFiles = {
    "Veskd8.dat", "Ris.i",    "Ris.ppb",   "Ris2.i",   "Ris_m.i", "Ris_m.ppb",
    "Rispr.i",    "Rispr.ppb", "Untitl.i", "Untitl.ppb", "Mrak0.i", "Podspec.blk"};
// Besides these, the numbered router results (NumberedResultName) and Bad.i
// belong to the model's work files.
inline constexpr const char* kBadFile = "Bad.i";
// The view the results beside it were routed in: 'M' the board, 'S' the
// principal scheme (the letters of Prizn1.dat). A model without it was
// saved before the view was kept with its results.
inline constexpr const char* kRoutedViewFile = "Routview.dat";
inline constexpr std::array<const char*, 10> kSnapshotFiles = {
    "Handler.dat", "Zapis.ink", "Nvesk.ink", "Shcepn.g",  "Prizn.dat",
    "Prizn1.dat",  "Veskd8.dat", "Untitl.i", "Untitl.ppb", "Podspec.blk"};
inline constexpr std::array<const char*, 2> kDrawingFolderFiles = {"Handler.dat", "Handler1.dat"};

inline constexpr const char* kZapisFile = "Serv\\Zapis.ink";
inline constexpr const char* kNveskFile = "Serv\\Nvesk.ink";
inline constexpr const char* kShcepnFile = "Serv\\Shcepn.g";
inline constexpr const char* kPriznFile = "Serv\\Prizn.dat";
inline constexpr const char* kPrizn1File = "Serv\\Prizn1.dat";
inline constexpr const char* kTmpPriznFile = "Serv\\Tmppriz.dat";
inline constexpr const char* kHandlerFile = "Handler.dat";
inline constexpr const char* kWorkingDrawing = "Untitl.i";

// `dir` followed by exactly one separator and the relative name; the stored
// backslashes become separators and existing components are matched without
// regard to case. Empty when `dir` is empty.
std::string WorkFilePath(std::string_view dir, std::string_view relName);

// A usable folder: a non-empty absolute path of an existing directory.
bool IsRealFolder(std::string_view dir);

// The model work folder: ModelFolder, or its subfolder Model when one exists.
// Empty when ModelFolder is empty or not an existing folder.
std::string ModelWorkDir();
// The folder of DrawingPath (and then its Model subfolder when asked and
// present). Empty when DrawingPath names no existing folder.
std::string DrawingDir(bool thenModel = false);
// ModelFolder + "Tmp"; empty while ModelFolder is empty.
std::string SnapshotDir();

// Change the current folder (child programs and the companion libraries
// work in it) and return the folder; empty, and the current folder left
// where it was, when the folder does not exist.
std::string EnterModelFolder();
std::string EnterStartFolder();
std::string EnterDrawingFolder(bool thenModel = false);

// Deletes relName inside dir when a file (not a folder) of that name exists
// there. Refuses an empty, relative or missing folder, the root folder and
// names that leave the folder. A missing file, or a folder of that name, is
// left alone without error (returns true).
bool DeleteWorkFile(std::string_view dir, std::string_view relName);

// Writes `bytes` as the whole of the file (created when missing), over the
// old bytes in place and cut to the new length: the file's blocks are kept
// rather than freed and taken anew, which on a disk that discards freed
// blocks makes each rewrite wait. For small work files rewritten often;
// like a truncating write, a failure leaves the file unusable.
bool OverwriteFile(const std::string& path, std::string_view bytes);

// A new file beside `target` (a file-system name), ".<name>.XXXXXX", to
// take its place later: with the permissions of `old` (the target's, when
// it exists) or else those a new file gets. The descriptor, or -1 when it
// cannot be created; `modeSet` false when its permissions could not be set.
int CreateTempBeside(const std::string& target, const struct stat* old, std::string& temp, bool& modeSet);

// A new version of a file, written into a temporary beside it and renamed
// over the old file by commit() once complete: on any failure, and when
// abandoned, the old file is left as it was. The file keeps its permissions.
class FileReplacement {
public:
  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement() { abandon(); }
  bool open(const std::string& path); // false when the file may not be replaced
  void write(std::string_view bytes);
  bool written() const { return bytes_ > 0; }
  bool commit(); // false after any failure (the old file stays)
  // commit() in two steps, so that another file can be made ready between
  // them and the two take their places together: finish() writes out and
  // closes the new version (false after any failure, the temporary then
  // removed), place() puts it in the old file's place.
  bool finish();
  bool place();
  void abandon();

private:
  void flush();
  int fd_ = -1;
  bool ok_ = false;
  std::string target_, temp_, buf_;
  std::size_t bytes_ = 0;
  bool finished_ = false;
};

// "S" + k in four digits + ".I": S0001.I for k = 1.
std::string NumberedResultName(int k);
// Full paths of S0001.I, S0002.I ... in dir, stopping at the first gap.
std::vector<std::string> NumberedResults(std::string_view dir);

} // namespace workfiles
