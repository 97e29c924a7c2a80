// Save as: the target's name by the chosen form, and the drawing and model
// written under it. The document itself (DrawingPath, work files) stays.
#pragma once

#include <string>
#include <string_view>

// The file name of `path` given the extension `ext`: everything after the
// name's first '.' (or the end, when it has none) becomes ext; dots in the
// folder part are kept.
std::string WithSaveExtension(std::string_view path, std::string_view ext);

// Where a model saved as `path` goes: the folder MF (ending in '/') and the
// model's name N (the file name up to its first '.'). MF is the chosen
// folder itself only when its last component is N; otherwise the subfolder
// N of the chosen folder.
struct ModelSaveTarget {
  std::string folder;
  std::string name;
};
ModelSaveTarget ModelSaveTargetOf(std::string_view path);

// Writes PlotDb as the drawing `target` with its .ppb companion. Reports a
// failure through the core messages; false then.
bool SaveDrawingAs(const std::string& target);

// Writes the open model into the saved-model folder for `path`: its service
// and work files flat in MF, its drawing as MF's N.i. Refuses an MF that is
// the working model folder; every failure is reported. False on failure.
bool SaveModelAs(std::string_view path);
