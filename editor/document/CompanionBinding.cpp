/*
 * Turns the companion libraries' export tables into the typed pointers the editor calls through.
 * Each table is wrapped with its library's name and searched by number, and the address found is
 * written into a field of CompanionCalls through an untyped slot. BindCompanionLibraries fills
 * g_companions in one go; until it has succeeded the fields there are null, so nothing may call
 * through them earlier.
 */
#include "editor/document/CompanionBinding.h"

namespace {

// A null table or count pointer gives an empty table, not a failure here: lookups in it return
// null, and BindRequired then reports the first number wanted.
ExportTable table_of(const char* library, const CompanionExport* entries, const std::int32_t* count) {
  if (!entries || !count) return {library, nullptr, 0};
  return {library, entries, *count};
}

// Lets one list of needs hold fields of different function and data pointer types. The address is
// stored with no type check, so each number must be paired with a field of that export's type.
template <typename T>
void** slot(T*& p) {
  return reinterpret_cast<void**>(&p);
}

} // namespace

ExportTable StebbonExportTable() { return table_of("Stebbon", stebbon_exports, &stebbon_export_count); }
ExportTable PilmarExportTable() { return table_of("Pilmar", pilmar_exports, &pilmar_export_count); }
ExportTable VantisExportTable() { return table_of("Vantis", vantis_exports, &vantis_export_count); }
ExportTable SpecificExportTable() { return table_of("specific", specific_exports, &specific_export_count); }

void* bind(const ExportTable& table, std::int32_t number) {
  if (!table.entries) return nullptr;
  for (std::int32_t i = 0; i < table.count; ++i)
    if (table.entries[i].number == number) return table.entries[i].address;
  return nullptr;
}

std::string MissingExportMessage(const char* library, std::int32_t number) {
  return std::string("The library ") + library + " does not offer export number " + std::to_string(number) +
         ". Dorvik cannot start; install a matching " + library + ".";
}

bool BindRequired(const ExportTable& table, std::initializer_list<ExportNeed> needs, std::string& message) {
  for (const ExportNeed& need : needs) {
    void* address = bind(table, need.number);
    if (!address) {
      message = MissingExportMessage(table.library, need.number);
      return false;
    }
    *need.slot = address;
  }
  return true;
}

bool BindCompanions(const ExportTable& stebbon, const ExportTable& pilmar, const ExportTable& vantis,
                    const ExportTable& specific, CompanionCalls& out, std::string& message) {
  // The && chain below stops at the first library that fails, so message keeps the first gap
  // found; slots already written by then are only in this local copy.
  CompanionCalls c;
  bool ok = BindRequired(stebbon,
                         {{5, slot(c.naqpr)}, {7, slot(c.perev)}, {3, slot(c.crinpf)}, {4, slot(c.konblk)}},
                         message) &&
            BindRequired(pilmar,
                         {{1, slot(c.IKZC)},
                          {2, slot(c.IKZNZ)},
                          {3, slot(c.NNTR)},
                          {4, slot(c.crtnt)},
                          {5, slot(c.podgfile)},
                          {6, slot(c.zakrfile)},
                          {7, slot(c.zpcepn)},
                          {8, slot(c.zpkoor)}},
                         message) &&
            BindRequired(vantis,
                         {{1, slot(c.KTS)},
                          {2, slot(c.XLTS)},
                          {3, slot(c.YLTS)},
                          {4, slot(c.font)},
                          {5, slot(c.alf)},
                          {6, slot(c.gradx)}},
                         message) &&
            BindRequired(specific, {{1, slot(c.ISQ)}, {2, slot(c.obspel)}}, message);
  if (ok) out = c;
  return ok;
}

CompanionCalls g_companions;

bool BindCompanionLibraries(std::string& message) {
  return BindCompanions(StebbonExportTable(), PilmarExportTable(), VantisExportTable(), SpecificExportTable(),
                        g_companions, message);
}
