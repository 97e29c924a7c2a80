// Optional diagnostics of the search: one line per connection with the pass,
// the net, the connection's result code, the expansions, the cells the wave
// reached, the peak length of the open list and the size of the area the
// search tested (its visited box), and the moves it was refused into cells
// where two traces cross (mode 1). Off unless the environment
// variable CORBETH_DIAG is set to anything but "" or "0", or a file named
// "corbeth.diag" exists in the start folder. The lines are appended to
// "corbeth_diag.log" in the start folder; no file of the routing results is
// touched.
#pragma once

#include <string>

#include "router/context.h"

namespace corbeth {

inline constexpr const char* kDiagEnv = "CORBETH_DIAG";
inline constexpr const char* kDiagSwitchFile = "corbeth.diag";
inline constexpr const char* kDiagLogFile = "corbeth_diag.log";

// Whether diagnostics are on for this folder (looked up on every call; the
// run asks once, at its first connection).
bool diag_enabled(const RouterContext& ctx);

// The line of the connection just ended, without line end.
std::string diag_line(const RouterContext& ctx);

// Appends diag_line() to the log when diagnostics are on.
void diag_connection(RouterContext& ctx);

} // namespace corbeth
