// Edits of the model's net files for the connection commands: a whole net
// taken out of the connection index and the net list.
#pragma once

#include <cstdint>

// Empties the net whose count record is `net` (W = 4, last = first, every
// net-list entry of it element 00000) and lowers the segment numbers of
// every later net with pins by the net's segment count. `first` and `last`
// receive the net's segment range (both 0 when it was not found). No file
// changes, and a message says why, when the index is damaged or holds no
// net at that record. False when nothing was changed.
bool RemoveConnectionFromNets(std::int32_t net, std::int32_t* first, std::int32_t* last);
