// Export tables of the companion libraries (Stebbon, Pilmar, Vantis, specific).
//
// The editor binds these libraries by export number: the numbers are the
// interface, the names only help a reader. Each library defines one table
// `<lib>_exports` with its count `<lib>_export_count`, both with C linkage,
// and keeps its functions and data blocks under internal C names
// (`stebbon_naqpr`, `vantis_KTS`, ...).
#pragma once

#include <cstdint>

extern "C" {

struct CompanionExport {
  std::int32_t number;  // export number, the binding key
  const char* name;     // the export's documented name ("naqpr", "_kkk")
  void* address;        // function or data block
};

} // extern "C"

// Functions go into the table as data addresses; every platform we build on
// keeps both in one address space.
template <typename F>
inline void* companion_export_address(F* f) {
  return reinterpret_cast<void*>(f);
}
