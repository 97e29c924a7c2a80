// State of one Pilmar cycle, shared by its source files.
#pragma once

#include "companions/common/record_files.h"
#include "companions/pilmar/pilmar.h"

#include <optional>
#include <string>

namespace pilmar {

struct Cycle {
  rec::BinaryRecordFile index;
  rec::TextRecordFile list;
  rec::TextRecordFile task;
  bool open = false;     // podgfile succeeded and zakrfile has not run
  int failure = 0;       // first failure of the cycle
  bool refused = false;  // the net of this cycle was refused: write nothing of it
  float params[8] = {};
  std::int16_t task_next = 0; // next free record of Veskd8.dat
  std::int16_t list_next = 0; // next free record of Serv\Shcepn.g
  // The three files as the cycle found them (none: the file did not exist),
  // so a failed cycle can put them back: index, net list, task file.
  std::string names[3];
  std::optional<std::string> before[3];
};

Cycle& cycle();

// Remembers the first failure and returns `code`.
int note(int code);

// Checks a net's pin pairs: the count of pins and that every field fits.
bool pins_fit(const std::int32_t* pairs, std::int32_t count);

// Reads word 1 of index record 1 (the last record in use).
int read_last_record(std::int16_t& last);

} // namespace pilmar
