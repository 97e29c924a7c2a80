// Text graphics files (.grf): rectangles in millimetres, each optionally
// turned and repeated in a grid, read as five-point polylines. Nothing
// writes this format.
#pragma once

#include <cstdio>

#include "objects/quorn/quorn.h"

// Adds the rectangles of the file at the head of the database, one entity
// number each. A null stream adds nothing. A file that would make more than
// the whole-file budget (exchange::ReadBudget) adds nothing and gives false,
// with the budget's message in exchange::LastReport().
bool ReadGrfFile(std::FILE* in, list_db* db);
