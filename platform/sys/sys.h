// The system layer: files, folders, processes, clock, code page 1251,
// locale-free numbers, the assertion report and movable memory blocks.
// Free of Qt so that the console router can link it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace psys {

// ---- paths and files -------------------------------------------------------
// Inside the system a path is held the way its records store it: code page
// 1251. The file system's names are UTF-8. Every function below takes and
// returns 1251 paths and converts only where it calls the operating system;
// a name on disk that 1251 cannot hold is never made up with '?': it is left
// out of listings and refused where it would enter the system.
// Stored names use backslashes and any letter case; both are accepted here.
// resolve_path matches every existing component without regard to case
// (Latin and Cyrillic letters) and keeps the given spelling for the
// components that do not exist yet.
std::string to_slashes(std::string_view path);
std::string resolve_path(std::string_view path);
// The file-system (UTF-8) bytes of a path, resolved as above: for calls
// into other libraries that open files themselves.
std::string native_path(std::string_view path);
// A file-system name as the system holds it; false when 1251 cannot hold it.
bool system_path(std::string_view native, std::string& out);
std::string join_path(std::string_view dir, std::string_view name);
std::string file_name_of(std::string_view path);    // last component
std::string folder_of(std::string_view path);       // all but the last component
std::string lower_extension(std::string_view path); // ".i", ".plt"... lower case

// The current folder; empty when it cannot be read or 1251 cannot hold its
// name (current_dir_native then names it).
std::string current_dir();
std::string current_dir_native();
bool set_current_dir(std::string_view dir);

bool file_exists(std::string_view path);
bool dir_exists(std::string_view path);
std::int64_t file_size(std::string_view path); // -1 when missing
// Refuses (returns false, touches nothing) when both names are the same file.
bool copy_file(std::string_view from, std::string_view to);
bool delete_file(std::string_view path);
// Replaces `to` by `from` in one step (both in the same folder).
bool rename_file(std::string_view from, std::string_view to);
bool create_dir(std::string_view path);
// Entries of a folder whose names match a pattern with * and ?, case-insensitive,
// sorted by name. Files only unless with_dirs. Entries whose names 1251
// cannot hold are left out; `refused` (when given) receives their UTF-8 names.
std::vector<std::string> list_dir(std::string_view dir, std::string_view pattern,
                                  bool with_dirs = false, std::vector<std::string>* refused = nullptr);
// The subfolders of a folder, sorted; `refused` as for list_dir.
std::vector<std::string> list_subdirs(std::string_view dir, std::vector<std::string>* refused = nullptr);
bool wildcard_match(std::string_view pattern, std::string_view name);
// fopen through resolve_path; mode as for fopen (use binary modes for work files).
std::FILE* open_file(std::string_view path, const char* mode);
bool read_file(std::string_view path, std::string& out);
bool write_file(std::string_view path, std::string_view data);

// ---- processes ---------------------------------------------------------------
struct RunResult {
  bool started = false; // false: the program was not found or could not start
  int exit_code = -1;   // valid when started
  std::string error;    // why it did not start
};
// Finds `name` in start_dir (a trailing ".exe" is dropped, case-insensitive),
// starts it without arguments with work_dir as its current folder and waits.
RunResult run_program_and_wait(std::string_view start_dir, std::string_view name,
                               std::string_view work_dir);

// ---- clock -------------------------------------------------------------------
struct WallClock {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};
WallClock wall_clock();
std::int64_t hundredths_since_midnight();

// ---- code page 1251 -------------------------------------------------------------
std::string cp1251_to_utf8(std::string_view cp);
// Characters outside the code page become `replacement`: for texts only,
// never for names of files and folders.
std::string utf8_to_cp1251(std::string_view utf8, char replacement = '?');
// False (and `out` incomplete) when a character is outside the code page or
// the text is no valid UTF-8.
bool utf8_to_cp1251_exact(std::string_view utf8, std::string& out);
// Letter case folded for name matching: Latin and Cyrillic letters.
unsigned char fold_cp1251(unsigned char c);
char32_t cp1251_to_unicode(unsigned char byte);
int unicode_to_cp1251(char32_t cp); // -1 when not in the code page

// ---- locale-free numbers ----------------------------------------------------------
// printf-like fixed fields, never influenced by LC_NUMERIC.
std::string format_int(long long v, int width);                 // "%*d"
std::string format_fixed(double v, int width, int decimals);    // "%*.*f"
std::string format_exp(double v, int width, int decimals);      // "%*.*E"
std::string format_text(std::string_view s, int width);         // "%-*s" (cut to width)
// An 80-column record: content cut or blank-padded to 80 columns, then CR LF.
std::string record80(std::string_view content);
// Fortran-style edit descriptors; output too wide for the field is all '*'.
std::string fortran_i(long long v, int w, int m = 0);            // Iw / Iw.m
std::string fortran_f(double v, int w, int d);                   // Fw.d
// Reading: a field without a decimal point takes its last d digits as decimals;
// a blank field reads as 0. Returns false when the field is not a number.
bool read_fortran_f(std::string_view field, int d, double& out);
bool read_fortran_i(std::string_view field, long long& out);
// Strict whole-text parsing, surrounding blanks allowed.
bool parse_int(std::string_view text, long long& out);
bool parse_double(std::string_view text, double& out);
// The dialogs' rule: the decimal number at the start of the text, 0 when none.
double leading_number(std::string_view text);

// ---- assertion report -------------------------------------------------------------
// Message: "Assertion failed: " + expr + ", file " + file + ", line " + line.
using AssertHook = void (*)(const char* message);
std::string assertion_message(const char* expr, const char* file, int line);
// The default hook writes the message and a newline to standard error.
// A windowed program replaces it to show a message box; the process then ends
// abnormally in either case.
void set_assert_hook(AssertHook hook);
[[noreturn]] void assert_failed(const char* expr, const char* file, int line);
const char* base_name(const char* path);

// ---- movable memory blocks ------------------------------------------------------------
struct MemBlock;
MemBlock* mem_alloc(std::size_t bytes, bool zero = true); // nullptr on failure
void* mem_lock(MemBlock* block);                           // lock count + 1
bool mem_unlock(MemBlock* block);                          // lock count - 1; false if not locked
int mem_lock_count(const MemBlock* block);
std::size_t mem_size(const MemBlock* block);
void mem_free(MemBlock* block);

// ---- large regions ------------------------------------------------------------------
// `bytes` of zero-filled memory starting at a multiple of `align` (a power of two
// and a multiple of the system's page), which the system is asked to back with
// huge pages; nullptr when the system refuses. Given back whole by mem_unmap.
void* mem_map_aligned(std::size_t bytes, std::size_t align);
void mem_unmap(void* region, std::size_t bytes);

} // namespace psys

#define ORV_ASSERT(e) ((e) ? (void)0 : ::psys::assert_failed(#e, ::psys::base_name(__FILE__), __LINE__))
