// The connection list Handler1.dat that carries a model's connection
// segments over a view rebuild: per segment its point count n (32 bits), its
// 56-byte header and its n points (x, y as 64-bit reals), then the number of
// segments (32 bits). The restore gives the segments new numbers after the
// reloaded elements, moves their ends onto the contacts they name and brings
// the nets' object ranges in Serv\Nvesk.ink up to date.
#pragma once

#include <string>

struct list_db;
struct entity_header;
struct polyline;

inline constexpr const char* kConnectionListFile = "Handler1.dat";

// Writes the list into `dir`; false (and a message) when it could not be
// written whole, so the caller keeps its database.
bool SaveConnections(const list_db* db, const std::string& dir);

// Adds the listed segments to the database, updates dir's Serv\Nvesk.ink
// and deletes the list. False when there was nothing to restore or the list
// was damaged (the segments read whole up to the damage are kept).
bool RestoreConnections(list_db* db, const std::string& dir);

// Moves the first point of `pl` onto the contact (element ref1, pin ref2)
// and its last point onto the contact (ref3, ref4); a contact that is not
// found leaves its end where it was.
void FindContactEnds(const list_db* db, polyline* pl, const entity_header& h);
