// Pilmar: the routing task and net files of a model. One open-write-close
// cycle appends one net to
//   Serv\Nvesk.ink  connection index: binary records of 240 bytes (16-bit words)
//   Serv\Shcepn.g   net list: 80-column text records with CR LF
//   Veskd8.dat      routing task: 80-column text records with CR LF
//
// Bound by export number (see pilmar_exports):
//   1 _IKZC  data     2 _IKZNZ data     3 _NNTR data
//   4 crtnt   5 podgfile   6 zakrfile   7 zpcepn   8 zpkoor
//
// Calling order of a cycle: podgfile; for a net with pins zpcepn (at _IKZC),
// zpkoor (at _IKZNZ), crtnt (first net-list record _IKZC); then zakrfile.
// Not re-entrant.
#pragma once

#include "companions/common/exports.h"

#include <cstdint>

extern "C" {

constexpr int kPilmarMaxPins = 50;   // pins of one net
constexpr int kPilmarMaxPin = 99;    // pin numbers take two digits in the net list
constexpr int kPilmarIndexRecord = 240;
constexpr int kPilmarTextRecord = 80;

extern std::int16_t pilmar_IKZC;  // export 1: net-list record where the next net starts
extern std::int16_t pilmar_IKZNZ; // export 2: task-file record where the next block starts
extern std::int16_t pilmar_NNTR;  // export 3: last index record in use (1 = no net)

// Export 5. Opens or creates the index, the net list and "Veskd8.dat". For a
// new index the headers get `start` and the eight routing parameters; for an
// index that holds nets the parameters are read back from the task file into
// `params`. Names are NUL-ended, at most 75 characters. Returns 0, or a
// record-file error code; on failure every file is closed again and files
// this call created are removed.
std::int32_t pilmar_podgfile(const char* indexname, const char* listname, std::int16_t start, float* params);
// Export 7. Writes the net list records of a net from `record` on; returns the
// next free record, or -1 when the net is refused (more than 50 pins, a pin
// number outside 0..99, a negative element number) or the files are not open.
std::int16_t pilmar_zpcepn(const std::int32_t* pairs, std::int32_t count, std::int16_t record);
// Export 8. Writes the net's coordinate block from `record` on; returns the
// next free record, or -1 (refused net, files not open, bad count).
std::int16_t pilmar_zpkoor(const float* values, std::int32_t count, std::int16_t record);
// Export 4. Appends the net to the connection index. Returns 0 or an error code.
std::int32_t pilmar_crtnt(const std::int32_t* pairs, std::int32_t count, std::int16_t first, std::int16_t last,
                          std::int16_t netrec);
// Export 6. Ends the cycle: n < 1 closes the files unchanged; otherwise the
// end block and the headers are written, or, when the index says it holds no
// net, the three files are deleted. Returns 0 or the cycle's first failure.
std::int32_t pilmar_zakrfile(std::int32_t n);

extern const CompanionExport pilmar_exports[];
extern const std::int32_t pilmar_export_count;

} // extern "C"

using pilmar_podgfile_fn = std::int32_t (*)(const char*, const char*, std::int16_t, float*);
using pilmar_zpcepn_fn = std::int16_t (*)(const std::int32_t*, std::int32_t, std::int16_t);
using pilmar_zpkoor_fn = std::int16_t (*)(const float*, std::int32_t, std::int16_t);
using pilmar_crtnt_fn = std::int32_t (*)(const std::int32_t*, std::int32_t, std::int16_t, std::int16_t, std::int16_t);
using pilmar_zakrfile_fn = std::int32_t (*)(std::int32_t);
