// The router run behind the routing menu's "direct" items and the run of the
// outside program: the task and the board drawings are written, the program
// is started in the start folder and waited for, and its result drawings are
// read into the drawing and copied beside it.
#pragma once

#include <string>

// Sort mode g_doc.RouteSortMode selects the net order (0 as listed, 1 two-pin
// nets first, 2 the others first). Returns the number of result drawings
// loaded; RouteSortMode is 0 afterwards.
int RunRouter();

// The outside program Zeltra of the start folder; its result Mrak0.I is read
// and copied when it leaves one. True when a result was loaded.
bool RunOutsideProgram();

// Integer part of the first header value of Veskd8.dat in `dir`: 0 when the
// file is missing or its first field is no number.
int ReadTaskKind(const std::string& dir);

// Writes `kind` (0, 1 or 2) as the first header value of Veskd8.dat in
// `dir`, the rest of the file unchanged, and into RouteParams; false, with
// one message, when the file cannot be read or written.
bool WriteTaskKind(const std::string& dir, int kind);

// X and Y of the board size file; false when it is missing or holds no two
// numbers.
bool ReadBoardSize(const std::string& path, double& x, double& y);
