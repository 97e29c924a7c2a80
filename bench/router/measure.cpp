// Runs one program in a folder and reports what it alone used: CPU seconds
// (user and system) and its peak resident memory. The peak is read from the
// program's own /proc entry at its exit (a traced exit stop), so the pages of
// whoever started it are not counted; where tracing is refused it falls back
// to the rusage figure, which includes the launcher's few pages.
//
// usage: router_measure FOLDER PROGRAM [ARG...]
// prints: "status=<n> user=<s> sys=<s> cpu=<s> wall=<s> peak_kib=<n> peak_from=<proc|rusage>"
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

long vm_hwm_kib(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
  std::FILE* f = std::fopen(path, "r");
  if (!f) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atol(line + 6);
  std::fclose(f);
  return kib;
}

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: router_measure FOLDER PROGRAM [ARG...]\n");
    return 2;
  }
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    if (chdir(argv[1]) != 0) _exit(127);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr); // may be refused: then untraced
    execv(argv[2], argv + 2);
    _exit(127);
  }
  long peak = -1;
  bool traced = false;
  int status = 0;
  rusage ru{};
  for (;;) {
    if (wait4(pid, &status, 0, &ru) < 0) return 2;
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    if (!WIFSTOPPED(status)) continue;
    const int sig = WSTOPSIG(status);
    if (sig == SIGTRAP && !traced) { // stopped at the exec
      traced = true;
      ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
      ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    } else if (sig == SIGTRAP && (status >> 16) == PTRACE_EVENT_EXIT) {
      peak = vm_hwm_kib(pid);
      ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    } else {
      ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(sig)));
    }
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const bool from_proc = peak >= 0;
  if (!from_proc) peak = ru.ru_maxrss;
  std::printf("status=%d user=%.3f sys=%.3f cpu=%.3f wall=%.3f peak_kib=%ld peak_from=%s\n", code, seconds(ru.ru_utime),
              seconds(ru.ru_stime), seconds(ru.ru_utime) + seconds(ru.ru_stime), wall, peak,
              from_proc ? "proc" : "rusage");
  return 0;
}
