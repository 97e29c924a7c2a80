// Text graphics files (.grf): rectangles in millimetres, each optionally
// turned and repeated in a grid, read as five-point polylines. Nothing
// writes this format.
#pragma once

#include <cstdio>

#include "objects/quorn/quorn.h"

// Adds the rectangles of the file at the head of the database, one entity
// number each. A null stream adds nothing.
void ReadGrfFile(std::FILE* in, list_db* db);

// A line that would make more rectangles than this adds none.
constexpr double kGrfMaxRectangles = 1000000.0;
