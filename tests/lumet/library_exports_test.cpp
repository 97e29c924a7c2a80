// The seven shared libraries export only their C interface or export table,
// and the system layer they all use exists once in the process.
#include "geometry/lumet.h"
#include "platform/sys/sys.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The names of the defined dynamic symbols, as the binutils list them.
bool exported_names(const std::string& lib, std::vector<std::string>& names) {
  std::FILE* p = popen(("nm -D --defined-only '" + lib + "' 2>/dev/null").c_str(), "r");
  if (!p) return false;
  char line[4096];
  while (std::fgets(line, sizeof line, p)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    const std::size_t space = s.rfind(' ');
    if (space != std::string::npos) names.push_back(s.substr(space + 1));
  }
  return pclose(p) == 0;
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

TEST(LibraryExports, EachLibraryExportsOnlyItsInterface) {
  if (std::system("nm --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "nm is not installed";
  struct Library {
    const char* file;
    std::vector<const char*> prefixes; // a name is allowed when it starts with one
  } libraries[] = {
      {"liblumet.so", {"ko_"}},
      {"libtessary.so", {"vx_"}},
      {"libquorn.so", {"vxpl_", "hp_com_sort", "pl_is_delimiter", "isch", "reseive_font"}},
      {"libstebbon.so", {"stebbon_"}},
      {"libpilmar.so", {"pilmar_"}},
      {"libvantis.so", {"vantis_"}},
      {"libspecific.so", {"specific_"}},
  };
  for (const Library& lib : libraries) {
    SCOPED_TRACE(lib.file);
    std::vector<std::string> names;
    ASSERT_TRUE(exported_names(std::string(ORV_START_DIR) + "/" + lib.file, names));
    EXPECT_GT(names.size(), 2u);
    for (const std::string& name : names) {
      bool allowed = false;
      for (const char* prefix : lib.prefixes) allowed = allowed || starts_with(name, prefix);
      EXPECT_TRUE(allowed) << name;
    }
  }
}

// Reports through the hook, then leaves as the layer's abort would.
void marking_hook(const char* message) {
  std::fprintf(stderr, "hook of the test: %s\n", message);
  std::fflush(stderr);
}

// A system whose first row reaches before the first unknown breaks the
// geometry library's own assertion.
void assert_inside_the_library() {
  psys::set_assert_hook(&marking_hook);
  const double a[2] = {1, 1}, b[2] = {1, 1}, c[2] = {0, 0}, d[2] = {0, 0};
  double x[2];
  ko_progon3(2, a, b, c, d, x);
}

TEST(LibraryExports, LibrariesShareTheProcessSystemLayer) {
  // The system layer's functions come from its own shared library, for the
  // test program and the geometry library alike.
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&psys::set_assert_hook), &info), 0);
  EXPECT_NE(std::string(info.dli_fname).find("libplatform_sys.so"), std::string::npos) << info.dli_fname;

  // A hook set here is the one an assertion inside the library reports to.
  EXPECT_DEATH(assert_inside_the_library(), "hook of the test: Assertion failed");
}

} // namespace
