// The companion libraries bound and the stroke font loaded from the start
// folder the build stages, as the editor does at start; the mix's stroke
// texts draw nothing without it.
#pragma once

#include <cstdio>
#include <string>

#include "editor/document/CompanionBinding.h"
#include "platform/sys/sys.h"

namespace benchmix {

inline bool LoadStrokeFont() {
  std::string message;
  if (!BindCompanionLibraries(message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return false;
  }
  const std::string back = psys::current_dir();
  psys::set_current_dir(ORV_START_DIR);
  const bool ok = g_companions.alf && g_companions.alf() == 1;
  psys::set_current_dir(back);
  if (!ok) std::fprintf(stderr, "the stroke font of %s did not load\n", ORV_START_DIR);
  return ok;
}

} // namespace benchmix
