// The sample model: its elements placed from the library's board versions,
// its nets joined through Pilmar, its component list, saved as a model
// folder the way File > Save as leaves one.
#pragma once

#include "tools/startdata/Description.h"

#include <string>

namespace startdata {

// Builds the model in `workDir` (emptied first) as a working model folder,
// then saves it as `target` (a drawing path NAME/NAME.i). The element list
// names the blocs of `libDir`.
bool WriteSample(const Sample& sample, const std::string& libDir, const std::string& workDir,
                 const std::string& target, std::string& error);

} // namespace startdata
