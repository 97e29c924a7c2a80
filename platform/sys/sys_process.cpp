/*
 * Runs one program from a given folder as a child process and blocks until it ends. A missing
 * program or working folder is reported before any fork; later failures come back through the
 * pipe. Callers must look at started first: exit_code is filled in only when it is true, error
 * only when it stays false.
 */
#include "platform/sys/sys.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace psys {

namespace {

std::string program_path(std::string_view start_dir, std::string_view name) {
  std::string n = file_name_of(name);
  // A name of four characters or fewer stays whole, so a bare ".exe" does not shrink to nothing.
  if (n.size() > 4) {
    std::string tail = lower_extension(n);
    if (tail == ".exe") n.resize(n.size() - 4);
  }
  return native_path(join_path(start_dir, n));
}

} // namespace

RunResult run_program_and_wait(std::string_view start_dir, std::string_view name, std::string_view work_dir) {
  RunResult r;
  std::string prog = program_path(start_dir, name);
  struct stat st;
  if (::stat(prog.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(prog.c_str(), X_OK) != 0) {
    r.error = "program not found: " + utf8_to_cp1251(prog);
    return r;
  }
  std::string wd = native_path(work_dir);
  if (!dir_exists(work_dir)) {
    r.error = "working folder not found: " + std::string(work_dir);
    return r;
  }
  // The child changes into its working folder between fork and exec; a pipe
  // closed on exec tells the parent whether exec succeeded.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    r.error = std::strerror(errno);
    return r;
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    r.error = std::strerror(errno);
    return r;
  }
  if (pid == 0) {
    ::close(fds[0]);
    int err = 0;
    if (::chdir(wd.c_str()) != 0) {
      err = errno;
    } else {
      char* argv[] = {const_cast<char*>(prog.c_str()), nullptr};
      ::execv(prog.c_str(), argv);
      err = errno;
    }
    (void)!::write(fds[1], &err, sizeof err);
    ::_exit(127);
  }
  ::close(fds[1]);
  int err = 0;
  ssize_t n;
  // Blocks until the child either sends its errno or execs, which closes the last write end and
  // gives 0 bytes.
  do {
    n = ::read(fds[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  ::close(fds[0]);
  int status = 0;
  // The child is reaped even when its start failed, so no zombie is left.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (n == static_cast<ssize_t>(sizeof err)) {
    r.error = std::string("cannot start ") + utf8_to_cp1251(prog) + ": " + std::strerror(err);
    return r;
  }
  r.started = true;
  // A normal exit passes its code on; death by signal 9 gives 128 + 9 = 137.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return r;
}

} // namespace psys
