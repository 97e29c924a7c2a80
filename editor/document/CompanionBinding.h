// Binding of the companion libraries (Stebbon, Pilmar, Vantis, specific) by
// export number. Each library publishes one table of {number, name, address};
// the numbers are the interface. The editor binds every number it uses once at
// start, before the main window exists, and stops with a message naming the
// library and the number when one is missing.
#pragma once

#include "companions/common/exports.h"
#include "companions/pilmar/pilmar.h"
#include "companions/specific/specific.h"
#include "companions/stebbon/stebbon.h"
#include "companions/vantis/vantis.h"

#include <cstdint>
#include <initializer_list>
#include <string>

// One library's table.
struct ExportTable {
  const char* library;
  const CompanionExport* entries;
  std::int32_t count;
};

// The tables of the libraries the editor is linked with.
ExportTable StebbonExportTable();
ExportTable PilmarExportTable();
ExportTable VantisExportTable();
ExportTable SpecificExportTable();

// The address exported under `number`, or null when the table lacks it.
void* bind(const ExportTable& table, std::int32_t number);

// One export the editor needs and where its address goes.
struct ExportNeed {
  std::int32_t number;
  void** slot;
};

// Binds every need; on the first export that is missing, leaves `message`
// naming the library and the number and returns false.
bool BindRequired(const ExportTable& table, std::initializer_list<ExportNeed> needs, std::string& message);

// The message for an export that a library does not offer.
std::string MissingExportMessage(const char* library, std::int32_t number);

using specific_obspel_fn = std::int32_t (*)(void);
using vantis_alf_fn = std::int32_t (*)(void);
using vantis_gradx_fn = void (*)(std::int32_t, float, float, float, float, float, float, const char*, std::int32_t);

// Everything the editor calls or reads in the companion libraries.
struct CompanionCalls {
  // Stebbon: the drawing-file writer.
  stebbon_naqpr_fn naqpr = nullptr;     // 5
  stebbon_perev_fn perev = nullptr;     // 7
  stebbon_crinpf_fn crinpf = nullptr;   // 3
  stebbon_konblk_fn konblk = nullptr;   // 4
  // Pilmar: the net files.
  std::int16_t* IKZC = nullptr;         // 1
  std::int16_t* IKZNZ = nullptr;        // 2
  std::int16_t* NNTR = nullptr;         // 3
  pilmar_crtnt_fn crtnt = nullptr;      // 4
  pilmar_podgfile_fn podgfile = nullptr;// 5
  pilmar_zakrfile_fn zakrfile = nullptr;// 6
  pilmar_zpcepn_fn zpcepn = nullptr;    // 7
  pilmar_zpkoor_fn zpkoor = nullptr;    // 8
  // Vantis: the stroke font.
  std::int32_t* KTS = nullptr;          // 1
  float* XLTS = nullptr;                // 2
  float* YLTS = nullptr;                // 3
  VantisFont* font = nullptr;           // 4
  vantis_alf_fn alf = nullptr;          // 5
  vantis_gradx_fn gradx = nullptr;      // 6
  // specific: the specification sheets.
  std::int32_t* ISQ = nullptr;          // 1
  specific_obspel_fn obspel = nullptr;  // 2
};

// Binds every export the editor uses from the four tables into `out`.
// Returns false with `message` set when one is missing; `out` is then left
// as it was.
bool BindCompanions(const ExportTable& stebbon, const ExportTable& pilmar, const ExportTable& vantis,
                    const ExportTable& specific, CompanionCalls& out, std::string& message);

// The editor's bound calls, filled by BindCompanionLibraries.
extern CompanionCalls g_companions;

// Binds the linked libraries into g_companions. main() calls it before the
// main window is created and stops the program with `message` when it fails.
bool BindCompanionLibraries(std::string& message);
