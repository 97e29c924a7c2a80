#include "platform/sys/sys.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace psys {

namespace {

void default_hook(const char* message) {
  std::fputs(message, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

} // namespace

namespace detail {
// External, default visibility: a program linked with exported symbols makes
// every shared library's copy of this layer use the program's hook.
std::atomic<AssertHook> assert_hook{&default_hook};
} // namespace detail

std::string assertion_message(const char* expr, const char* file, int line) {
  return std::string("Assertion failed: ") + expr + ", file " + file + ", line " + std::to_string(line);
}

void set_assert_hook(AssertHook hook) { detail::assert_hook.store(hook ? hook : &default_hook); }

void assert_failed(const char* expr, const char* file, int line) {
  std::string msg = assertion_message(expr, file, line);
  detail::assert_hook.load()(msg.c_str());
  std::abort();
}

const char* base_name(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

} // namespace psys
