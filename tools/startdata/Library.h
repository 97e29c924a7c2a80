// The element library: per element the scheme symbol NAME.b (with NAME.ppb
// when it holds texts) and a one-bit picture NAME.bmp in the library folder,
// and the board footprint NAME.b in its Mont subfolder, all written through
// the editor's drawing writer.
#pragma once

#include "tools/startdata/Description.h"

#include <string>

struct list_db;

namespace startdata {

// Adds the view's entities to db so that the drawing writer, walking from
// the head, writes the element marker first, then the pins in their order,
// then the drawing. Coordinates in millimetres are made micrometres.
bool AddView(list_db* db, const View& view);

// Writes every element into `libDir` (created when missing) and its Mont.
bool WriteLibrary(const std::vector<Element>& elements, const std::string& libDir, std::string& error);

// The one-bit picture of a view, drawn from the same items as its bloc.
bool WriteViewPicture(const View& view, const std::string& path);

} // namespace startdata
