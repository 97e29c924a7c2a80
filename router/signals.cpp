// Stop signals: the handler only notes the signal; the run polls it between
// steps and stops the ordinary way, so its scratch files are removed. A second
// signal of the same kind takes its default action at once.
#include <csignal>

#include "router/context.h"

namespace corbeth {

namespace {

volatile std::sig_atomic_t g_signal = 0;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction g_saved[4];
bool g_installed = false;

extern "C" void note_signal(int sig) { g_signal = sig; }

} // namespace

void install_stop_signals() {
  g_signal = 0;
  struct sigaction sa {};
  sa.sa_handler = note_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &sa, &g_saved[i]);
  g_installed = true;
}

void restore_stop_signals() {
  if (!g_installed) return;
  for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &g_saved[i], nullptr);
  g_installed = false;
  g_signal = 0;
}

int stop_signal() { return g_signal; }

} // namespace corbeth
