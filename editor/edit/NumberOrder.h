// The edit engine counts positions from the head of the list and takes them
// for entity numbers, and the model's files name entities by number. Every
// compaction reverses the list, so before an edit walks it the list is put
// head-first in number order, or the edit is refused.
#pragma once

#include <cstdint>

struct list_db;

enum class NumberOrder { Ascending, Descending, Broken };

// How the live entities' numbers run from the head: 1..n, n..1 (n being
// the document's entity count), or neither.
NumberOrder ReadNumberOrder(const list_db* db);

// Puts the document's list head-first in number order: a reversed list is
// compacted once more; outside a model any other order is renumbered. False,
// with a message and nothing changed, when a model's list has no number
// order to restore (its files could not follow the edit).
bool PutInNumberOrder();

// The order a walk that is about to change the files needs; false, with a
// message, when the list is not in it.
bool CheckNumberOrder(const list_db* db, NumberOrder expected);
