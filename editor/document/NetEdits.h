// Edits of the model's net files (Serv\Nvesk.ink, Serv\Shcepn.g) when
// contacts or whole elements leave the drawing. Both operations check the
// whole index first (word counts 4..54, every net's records inside the file
// and below the last record in use, the pin being removed inside its net)
// and change no file, with a message, when anything does not match; a model
// without a connection index is left alone without a message.
#pragma once

#include <cstdint>

// Takes one contact (object `number`) out of the nets. With `pair` not
// (0, 0) the net whose count record is `net` loses a pin: the first end of
// segment number - first - 1 when pair[0] is not 0, its second end when
// pair[1] is not 0; its word count and last object drop by one and the pin's
// net-list entry becomes element 00000. Every later net (every net when `net`
// is 0) with two pins or more whose first object is at least `number` has
// its objects lowered by `shift` (by 1 when `shift` is 0). False when
// nothing was changed.
bool RemoveContactFromNets(std::int32_t number, const std::int32_t pair[2], std::int32_t net, std::int32_t shift);

// Removes element `elem`, whose objects were before + 1 .. last, from every
// net with two pins or more: its pins leave the pin lists (their net-list
// entries become element 00000), later elements are numbered one lower in
// both files, the object ranges close the gap of the element and of the
// connection segments that ended at it, and the element records from each
// net's new first object on shift by the pins it lost. False when nothing
// was changed.
bool DeleteElementNets(std::int32_t elem, std::int32_t before, std::int32_t last);
