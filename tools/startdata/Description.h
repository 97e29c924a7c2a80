// The readable descriptions that startdata turns into start-folder files:
// the element library (data/library.txt) and the sample model
// (data/sample.txt). Millimetres, y up; '#' starts a comment.
#pragma once

#include <string>
#include <vector>

namespace startdata {

struct Point {
  double x = 0, y = 0;
};

// One drawing item of an element view.
struct Item {
  enum Kind { Path, Closed, Circle, Arc, Text } kind = Path;
  std::vector<Point> points; // Path, Closed: the points; Circle, Arc, Text: the centre or origin
  double r = 0;              // Circle, Arc: radius; Text: height
  double from = 0, to = 0;   // Arc: degrees, counter-clockwise
  std::string chars;         // Text: UTF-8
};

struct View {
  std::vector<Item> items;
  std::vector<Point> pins; // pin k + 1 at pins[k]
};

struct Element {
  std::string name;
  View scheme, board;
};

// One element of the sample: the library element, the designator it is
// expected to get, its reference points (micrometres) on the scheme and the
// board.
struct Part {
  std::string element, designator;
  int schemeX = 0, schemeY = 0, boardX = 0, boardY = 0;
};

struct NetPin {
  std::string designator;
  int pin = 0;
};

struct ListEntry {
  std::string name, designators, parameters, remark; // UTF-8
};

struct Sample {
  std::string name;
  std::vector<float> routeParams; // the eight values of the task header
  std::vector<Part> parts;
  std::vector<std::vector<NetPin>> nets;
  std::vector<ListEntry> list;
};

// Both leave a message naming the line in `error` and return false on a
// line they cannot take.
bool ReadLibrary(const std::string& path, std::vector<Element>& out, std::string& error);
bool ReadSample(const std::string& path, Sample& out, std::string& error);

} // namespace startdata
