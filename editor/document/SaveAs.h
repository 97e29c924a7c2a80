// Save as: the target's name by the chosen form, and the drawing and model
// written under it. The document itself (DrawingPath, work files) stays.
#pragma once

#include <functional>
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

// Writes PlotDb as the drawing `target` with its .ppb companion (the
// routing-task graph as the drawing it shows). The old target is replaced
// only by a complete file. Reports a failure through the core messages;
// false then. DrawingPath, CompanionPath and DocumentChanged stay.
bool SaveDrawingAs(const std::string& target);

// Writes `target` through `write`, which fills the temporary it is given
// (a name beside the target, in the system's code page); the temporary is
// renamed over the target only when `write` succeeded. A target that is a
// folder or may not be written is refused. Any failure is one message
// naming the target, whose old file stays as it was; false then.
bool ReplaceFileBy(const std::string& target, const std::function<bool(const std::string& temp)>& write);

// Writes the open model into the saved-model folder for `path`: its service
// and work files flat in MF, its drawing as MF's N.i; files of the model's
// set that an earlier save left and the model no longer has are removed.
// Refuses an MF that is the working model folder; the first failure is
// reported and ends the save. False on failure.
bool SaveModelAs(std::string_view path);
