// An HPGL plot named on the command line, shown as a plot document from the
// start.
#pragma once

#include <string>

class TMainForm;

// The first command-line argument (main sets it before the forms exist).
void SetCommandLineFile(std::string path);
const std::string& CommandLineFile();

// Opens the command-line file as an HPGL plot while the main window is
// created: plot document kind, the 420 x 297 mm sheet in plotter units, the
// plot read into a new database and the menus of an open plot. A file that
// does not open is ignored, silently. True when a plot was opened.
bool OpenCommandLinePlot(TMainForm& form);
