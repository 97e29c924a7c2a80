// Entities added at the head of a list in descending number order keep it in
// number order through a compaction; a command that adds to a list the last
// compaction left ascending (a draw command after an edit, or after a router
// run) leaves the new entities at the wrong end. The edit engine takes
// places in the list for entity numbers, so a model's list is put back in
// number order where that happens.
#pragma once

#include <cstdint>

struct list_db;

// When db's live entities carry the numbers 1..count, each once, but run
// neither up nor down from the head, relinks its pairs so that they run
// 1..count from the head. Anything else (numbers missing or repeated, a
// deleted item, a pair held elsewhere) leaves the list as it is. True when
// the list was relinked.
bool RelinkInNumberOrder(list_db* db, std::int32_t count);
