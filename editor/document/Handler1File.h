// Handler1.dat, the copy store of the copies made while the model files are
// in use: in the working drawing's folder, one dump item (kind byte and the
// entity as the dump writes it) per copy, with no end byte. Written during
// one walk of the edit engine and read back right after it.
#pragma once

#include <string>

struct list_db;

inline constexpr const char* kHandler1File = "Handler1.dat";

// The store's path in the drawing's folder (entered); empty when that
// folder does not exist.
std::string Handler1Path();

// Adds every copy in Handler1.dat to db, each at the head. Counts in the file
// are bounded by the bytes left; an item cut short is dropped. False, with a
// message, when the file cannot be read or the store refuses an entity.
bool ReadHandler1File(list_db* db);
