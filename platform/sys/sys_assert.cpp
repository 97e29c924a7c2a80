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
// One hook for the process: the layer is a shared library of its own, so
// the editor, its tests and every library that asserts report through it.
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
