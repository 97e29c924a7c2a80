// startdata: writes the start folder's data through the editor's own
// writers, from the readable descriptions in data/.
//
//   startdata <frames description> <out folder>
//   startdata --library <library description> <library folder>
//   startdata --sample <sample description> <library folder> <work folder> <model drawing>
#include "editor/document/CompanionBinding.h"
#include "tools/startdata/Description.h"
#include "tools/startdata/Frames.h"
#include "tools/startdata/Library.h"
#include "tools/startdata/Sample.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
  std::string message;
  if (!BindCompanionLibraries(message)) {
    std::cerr << "startdata: " << message << "\n";
    return 1;
  }
  std::string error;
  if (argc == 4 && std::strcmp(argv[1], "--library") == 0) {
    std::vector<startdata::Element> elements;
    if (startdata::ReadLibrary(argv[2], elements, error) && startdata::WriteLibrary(elements, argv[3], error))
      return 0;
  } else if (argc == 6 && std::strcmp(argv[1], "--sample") == 0) {
    startdata::Sample sample;
    if (startdata::ReadSample(argv[2], sample, error) &&
        startdata::WriteSample(sample, argv[3], argv[4], argv[5], error))
      return 0;
  } else if (argc == 3 && argv[1][0] != '-') {
    return WriteFrames(argv[1], argv[2]);
  } else {
    std::cerr << "usage: startdata <frames description> <out folder>\n"
                 "       startdata --library <library description> <library folder>\n"
                 "       startdata --sample <sample description> <library folder> <work folder> <model drawing>\n";
    return 2;
  }
  std::cerr << "startdata: " << error << "\n";
  return 1;
}
