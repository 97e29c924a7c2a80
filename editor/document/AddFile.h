// What File > Add and File > Preview make of a chosen file: the reader its
// extension asks for, the companion and the bloc beside a picture, and the
// merge of a drawing read at its own coordinates.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// How an added file is read; the extension compares without regard to case.
enum class AddReader {
  Drawing, // .i: merged at once
  Bloc,    // .b: placed where the user clicks
  Dxf,
  Grf,
  Gerber,
  Hpgl,    // .hpg, .plt
  None,    // any other extension whose content is no exchange file: nothing is read
};
AddReader AddReaderOf(std::string_view path);

// The path with its extension (if any) replaced by ".ppb".
std::string CompanionPathOf(std::string_view path);

// The bloc File > Preview takes for a chosen picture: the picture's name
// without its extension, followed by ".b", in the picture's folder.
std::string PreviewBlocPath(std::string_view picture);

// Reads DocumentFile (and CompanionFile, which may be null) into PlotDb,
// closes both and nulls their holders, commits and returns the reader's
// result. While PlacingState is 1 the entities land at CurrentPoint (world
// units). A drawing damaged on the way is reported; what was read whole stays.
int MergeOpenDrawing(std::int32_t flag);
