/*
 * Checks the platform layer: finding and changing files, starting programs, code page 1251, number
 * fields, assertion text, memory blocks and the clock. The file tests share a fixture that makes a
 * fresh folder and fills it through the standard library, so what psys finds is compared with a
 * disk it did not write itself. Names passed to psys are in code page 1251 while names on disk are
 * UTF-8; for plain ASCII the two are the same. The other tests need no folder.
 */
#include "platform/sys/sys.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Each test works in a fresh folder of its own.
class SysFolder : public ::testing::Test {
protected:
  // mkdtemp writes the final name into the array, so it must be writable. The old current folder
  // is kept because several tests change it.
  void SetUp() override {
    char tmpl[] = "/tmp/orv_sys_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    old_ = fs::current_path();
  }
  // The current folder is restored first, so that the process no longer stands in the folder being
  // removed.
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  std::string path(const std::string& rel) const { return dir_ + "/" + rel; }
  // Makes the parent folders first. The stream is a temporary and closes at the end of its
  // statement, so the file is complete when psys reads it.
  void write(const std::string& rel, const std::string& data) const {
    fs::create_directories(fs::path(path(rel)).parent_path());
    std::ofstream(path(rel), std::ios::binary) << data;
  }
  std::string dir_;
  fs::path old_;
};

TEST_F(SysFolder, ResolvesEveryComponentWithoutRegardToCase) {
  write("Serv/Zapis.ink", "x");
  write("BAD.I", "y");
  EXPECT_EQ(psys::resolve_path(path("serv/ZAPIS.INK")), path("Serv/Zapis.ink"));
  EXPECT_EQ(psys::resolve_path(path("Bad.i")), path("BAD.I"));
  // A name that does not exist keeps the given spelling below the part that does.
  EXPECT_EQ(psys::resolve_path(path("SERV/NewFile.Dat")), path("Serv/NewFile.Dat"));
  // Not even the first part exists here, so the whole name comes back as given.
  EXPECT_EQ(psys::resolve_path(path("Nothing/Here.i")), path("Nothing/Here.i"));
}

TEST_F(SysFolder, BackslashesAreSeparators) {
  write("Serv/Shcepn.g", "net");
  // The names below are relative, so they are looked up from here.
  ASSERT_TRUE(psys::set_current_dir(dir_));
  EXPECT_TRUE(psys::file_exists("Serv\\Shcepn.g"));
  EXPECT_TRUE(psys::file_exists("serv\\SHCEPN.G"));
  std::string got;
  ASSERT_TRUE(psys::read_file("SERV\\shcepn.G", got));
  EXPECT_EQ(got, "net");
  // A new file is created with the spelling the caller gave.
  ASSERT_TRUE(psys::write_file("serv\\Nvesk.ink", "n"));
  // The standard library compares the exact spelling: the file went into the existing Serv, and no
  // second folder "serv" was needed.
  EXPECT_TRUE(fs::exists(path("Serv/Nvesk.ink")));
}

TEST_F(SysFolder, CopyOntoItselfIsRefusedAndKeepsTheFile) {
  write("Untitl.i", "drawing");
  // Both names lead to the same file. Opening it as the target of its own copy would empty it,
  // which is why the contents are checked afterwards.
  EXPECT_FALSE(psys::copy_file(path("Untitl.i"), path("UNTITL.I")));
  EXPECT_FALSE(psys::copy_file(path("Untitl.i"), path("Untitl.i")));
  std::string got;
  ASSERT_TRUE(psys::read_file(path("Untitl.i"), got));
  EXPECT_EQ(got, "drawing");
  ASSERT_TRUE(psys::copy_file(path("Untitl.i"), path("Tmp.i")));
  ASSERT_TRUE(psys::read_file(path("Tmp.i"), got));
  EXPECT_EQ(got, "drawing");
  EXPECT_FALSE(psys::copy_file(path("Missing.i"), path("Other.i")));
}

TEST_F(SysFolder, DeleteCreateAndList) {
  write("S0001.I", "1");
  write("S0002.I", "2");
  write("Ris.i", "r");
  ASSERT_TRUE(psys::create_dir(path("Tmp")));
  EXPECT_TRUE(psys::create_dir(path("TMP"))); // already there
  // The pattern ignores case too, and the names come back sorted.
  EXPECT_EQ(psys::list_dir(dir_, "s*.i"), (std::vector<std::string>{"S0001.I", "S0002.I"}));
  // With true, folders are listed as well: three files and Tmp make 4, which also shows that "TMP"
  // did not become a second folder.
  EXPECT_EQ(psys::list_dir(dir_, "*", true).size(), 4u);
  EXPECT_TRUE(psys::delete_file(path("ris.I")));
  EXPECT_FALSE(psys::file_exists(path("Ris.i")));
  EXPECT_FALSE(psys::delete_file(path("Ris.i")));
  // The extension is returned in lower case with its dot.
  EXPECT_EQ(psys::lower_extension("A\\B.PLT"), ".plt");
}

TEST_F(SysFolder, StartedProgramRunsInItsWorkingFolderAndIsWaitedFor) {
  // The program on disk has no extension, yet it is started as "Corbeth.exe". It writes to a
  // relative name, so where.txt shows the folder it ran in.
  write("start/Corbeth", "#!/bin/sh\npwd > where.txt\nexit 3\n");
  // A file written through a stream is not executable, and the script could not be started without
  // this.
  fs::permissions(path("start/Corbeth"), fs::perms::owner_all);
  fs::create_directories(path("work"));
  psys::RunResult r = psys::run_program_and_wait(path("start"), "Corbeth.exe", path("work"));
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exit_code, 3);
  std::string where;
  ASSERT_TRUE(psys::read_file(path("work/where.txt"), where));
  // The path is compared in canonical form because the temporary folder may be reached through a
  // link.
  EXPECT_EQ(where, fs::canonical(path("work")).string() + "\n");

  psys::RunResult missing = psys::run_program_and_wait(path("start"), "Zeltra.exe", path("work"));
  EXPECT_FALSE(missing.started);
  EXPECT_FALSE(missing.error.empty());
}

// Paths inside the system are code page 1251; the disk holds UTF-8 names.
TEST_F(SysFolder, CyrillicNamesAreHeldIn1251AndFoundOnDisk) {
  // The escapes are the bytes psys takes; the readable names in write() and path() are the UTF-8
  // ones on disk.
  const std::string proekt = "\xCF\xF0\xEE\xE5\xEA\xF2";     // "Проект" in 1251
  const std::string shemy = "\xD1\xF5\xE5\xEC\xFB";           // "Схемы"
  const std::string rezistor = "\xF0\xE5\xE7\xE8\xF1\xF2\xEE\xF0.b"; // "резистор.b"
  write("Проект/Схемы/резистор.b", "bloc");
  const std::string root = dir_ + "/" + proekt;

  std::string got;
  ASSERT_TRUE(psys::read_file(root + "\\" + shemy + "\\" + rezistor, got));
  EXPECT_EQ(got, "bloc");
  // Cyrillic letters match without regard to case too: "СХЕМЫ/РЕЗИСТОР.B".
  EXPECT_TRUE(psys::file_exists(root + "/\xD1\xD5\xC5\xCC\xDB/\xD0\xC5\xC7\xC8\xD1\xD2\xCE\xD0.B"));
  // The lower-case name comes back with the capital letter it has on disk, still in code page
  // 1251, whereas native_path below gives UTF-8.
  EXPECT_EQ(psys::resolve_path(root + "/\xF1\xF5\xE5\xEC\xFB"), root + "/" + shemy);
  EXPECT_EQ(psys::native_path(root), path("Проект"));

  // Created through the system layer: the disk gets UTF-8 names.
  const std::string novaya = "\xCD\xEE\xE2\xE0\xFF"; // "Новая"
  ASSERT_TRUE(psys::create_dir(root + "/" + novaya));
  EXPECT_TRUE(fs::is_directory(path("Проект/Новая")));
  ASSERT_TRUE(psys::write_file(root + "/" + novaya + "/\xD7\xE5\xF0\xF2.i", "x"));
  EXPECT_TRUE(fs::exists(path("Проект/Новая/Черт.i")));
  ASSERT_TRUE(psys::rename_file(root + "/" + novaya + "/\xD7\xE5\xF0\xF2.i", root + "/" + novaya + "/b.i"));
  EXPECT_TRUE(fs::exists(path("Проект/Новая/b.i")));

  ASSERT_TRUE(psys::set_current_dir(root));
  EXPECT_EQ(psys::current_dir(), fs::canonical(dir_).string() + "/" + proekt);
  // The order is that of the 1251 bytes: 0xCD comes before 0xD1.
  EXPECT_EQ(psys::list_dir(".", "*", true), (std::vector<std::string>{novaya, shemy}));
  EXPECT_EQ(psys::list_dir(shemy, "*.B"), (std::vector<std::string>{rezistor}));
}

TEST_F(SysFolder, NamesTheCodePageCannotHoldAreLeftOutNeverMadeUp) {
  write("中文/a.i", "x");
  write("ok.i", "y");
  std::vector<std::string> refused;
  // The name left out is reported through the last argument in its UTF-8 form, so a caller can
  // still show it.
  EXPECT_EQ(psys::list_dir(dir_, "*", true, &refused), (std::vector<std::string>{"ok.i"}));
  EXPECT_EQ(refused, (std::vector<std::string>{"中文"}));
  // Emptied so that the next check sees only what list_subdirs reports.
  refused.clear();
  EXPECT_TRUE(psys::list_subdirs(dir_, &refused).empty());
  EXPECT_EQ(refused, (std::vector<std::string>{"中文"}));
  std::string held;
  EXPECT_FALSE(psys::system_path(path("中文"), held));
  // A name never turns into '?': "?" does not find the folder.
  EXPECT_FALSE(psys::dir_exists(path("??")));

  // Entered through the standard library, since this folder has no name in the code page. The
  // current folder is then reported as empty, and only the native form gives it.
  fs::current_path(path("中文"));
  EXPECT_EQ(psys::current_dir(), "");
  EXPECT_EQ(psys::current_dir_native(), fs::canonical(path("中文")).string());
}

// The loop includes 0, which would end a C string, and 0x98, to which the code page gives no
// character; both must survive the round trip.
TEST(Cp1251, AllBytesRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(psys::utf8_to_cp1251(psys::cp1251_to_utf8(all)), all);
  EXPECT_EQ(psys::cp1251_to_utf8("\xC0\xE1\xA8\xB8"), "Аб" "Ёё");
  EXPECT_EQ(psys::utf8_to_cp1251("Ж€"), "\xC6\x88");
  // The plain conversion puts one '?' for the whole character, not one for each of its three
  // bytes. The exact conversion refuses such text, and also bytes that are not UTF-8.
  EXPECT_EQ(psys::utf8_to_cp1251("中"), "?");
  std::string out;
  EXPECT_TRUE(psys::utf8_to_cp1251_exact("Ж€", out));
  EXPECT_EQ(out, "\xC6\x88");
  EXPECT_FALSE(psys::utf8_to_cp1251_exact("a中", out));
  EXPECT_FALSE(psys::utf8_to_cp1251_exact("\xFF", out)); // no UTF-8
}

TEST(Numbers, FormatAndParseIgnoreTheLocale) {
  // A locale with a decimal comma, where available, must change nothing.
  const char* comma = nullptr;
  // Takes the first of these locales that is installed. With none, comma stays null and the checks
  // run under the current locale.
  for (const char* name : {"de_DE.UTF-8", "ru_RU.UTF-8", "fr_FR.UTF-8", "de_DE", "ru_RU.CP1251"})
    if (std::setlocale(LC_NUMERIC, name)) {
      comma = name;
      break;
    }
  struct Case {
    double v;
    // Width and decimals of the field. The double nearest to -1.005 is slightly smaller in size,
    // so it rounds to -1.00.
    int w, d;
    const char* text;
  } cases[] = {{250.0, 8, 2, "  250.00"}, {-1.005, 8, 2, "   -1.00"}, {3.14159, 8, 4, "  3.1416"}, {0.5, 3, 2, ".50"}};
  for (const Case& c : cases) {
    // 0.5 with width 3 and 2 decimals needs the 4 characters "0.50", and format_fixed exceeds the
    // width. fortran_f keeps the width by dropping the leading zero.
    EXPECT_EQ(psys::format_fixed(c.v, c.w, c.d).size(), static_cast<size_t>(std::max(c.w, 4)));
    EXPECT_EQ(psys::fortran_f(c.v, c.w, c.d), c.text);
  }
  EXPECT_EQ(psys::format_int(42, 8), "      42");
  EXPECT_EQ(psys::fortran_i(42, 5, 5), "00042");
  // A value too wide for its field fills it with asterisks: 123456.00 has 9 characters for the 8
  // columns below.
  EXPECT_EQ(psys::fortran_i(123456, 5), "*****");
  EXPECT_EQ(psys::fortran_f(123456.0, 8, 2), "********");
  // The text is padded to 80 columns, and the line end adds 2.
  EXPECT_EQ(psys::record80("x").size(), 82u);
  EXPECT_EQ(psys::record80("x").substr(80), "\r\n");
  double v = 0;
  EXPECT_TRUE(psys::parse_double(" 12.75 ", v));
  EXPECT_DOUBLE_EQ(v, 12.75);
  EXPECT_FALSE(psys::parse_double("12,75", v));
  // Reads the number at the start and ignores the rest; without one the result is 0.
  EXPECT_DOUBLE_EQ(psys::leading_number("2.5mm"), 2.5);
  EXPECT_DOUBLE_EQ(psys::leading_number("abc"), 0.0);
  EXPECT_DOUBLE_EQ(psys::leading_number(" -3e2x"), -300.0);
  // The locale belongs to the whole process and would otherwise carry over into later tests.
  if (comma) std::setlocale(LC_NUMERIC, "C");
}

TEST(Numbers, FortranFieldReads) {
  struct Case {
    const char* field;
    int d;
    double want;
  } cases[] = {{"   25000", 2, 250.0}, {"        ", 2, 0.0}, {"  25.5  ", 2, 25.5}, {"-1234", 3, -1.234}, {" 1 5", 0, 15.0}, {"12E1", 1, 12.0}};
  // Without a point in the field the last d digits are decimals: "25000" with d 2 is 250. A
  // written point overrides d, blanks between digits are skipped, and "12E1" with d 1 is 1.2 times
  // 10.
  for (const Case& c : cases) {
    double v = -1;
    ASSERT_TRUE(psys::read_fortran_f(c.field, c.d, v)) << c.field;
    EXPECT_DOUBLE_EQ(v, c.want) << c.field;
  }
  double v;
  EXPECT_FALSE(psys::read_fortran_f("  abc", 2, v));
  // Starts at -1 so that the 0 read from a blank field must have been stored by the call.
  long long i = -1;
  EXPECT_TRUE(psys::read_fortran_i("     ", i));
  EXPECT_EQ(i, 0);
  EXPECT_TRUE(psys::read_fortran_i("   -17", i));
  EXPECT_EQ(i, -17);
}

TEST(AssertReport, MessageAndHook) {
  EXPECT_EQ(psys::assertion_message("n > 0", "Ko_poly.cpp", 12), "Assertion failed: n > 0, file Ko_poly.cpp, line 12");
  // The failing assertion runs in a child process whose error output is matched. The pattern stops
  // before the line number, which changes as this source is edited, and expects the file name
  // without its folder.
  EXPECT_DEATH(ORV_ASSERT(1 == 2), "Assertion failed: 1 == 2, file sys_tests.cpp, line");
}

TEST(MemBlocks, LockCounts) {
  psys::MemBlock* b = psys::mem_alloc(64);
  ASSERT_NE(b, nullptr);
  void* p = psys::mem_lock(b);
  EXPECT_EQ(psys::mem_lock(b), p);
  EXPECT_EQ(psys::mem_lock_count(b), 2);
  // True means that a lock was released, not that one remains: two locks allow two successful
  // calls, and the third finds none.
  EXPECT_TRUE(psys::mem_unlock(b));
  EXPECT_TRUE(psys::mem_unlock(b));
  EXPECT_FALSE(psys::mem_unlock(b));
  EXPECT_EQ(psys::mem_size(b), 64u);
  psys::mem_free(b);
}

TEST(Clock, HundredthsInRange) {
  psys::WallClock c = psys::wall_clock();
  EXPECT_GE(c.hundredths, 0);
  EXPECT_LT(c.hundredths, 100);
  // A day has 8640000 hundredths; the bound leaves room for one more second.
  EXPECT_LT(psys::hundredths_since_midnight(), 24LL * 3600 * 100 + 100);
}

} // namespace
