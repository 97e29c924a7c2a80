// Runs the staged plotdump tool with its output in files of a folder.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "platform/sys/sys.h"

// Exit status of `plotdump ARGS`; its standard output in `out`, standard
// error left in DIR/err.txt.
inline int RunPlotdump(const std::string& args, const std::string& dir, std::string& out) {
  const std::string tool = psys::join_path(ORV_START_DIR, "plotdump");
  const std::string outFile = psys::join_path(dir, "out.txt"), errFile = psys::join_path(dir, "err.txt");
  const std::string cmd = "'" + tool + "' " + args + " > '" + outFile + "' 2> '" + errFile + "'";
  const int status = std::system(cmd.c_str());
  out.clear();
  psys::read_file(outFile, out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
