// Readers of the library and sample descriptions.
#include "tools/startdata/Description.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace startdata {

namespace {

std::string where(const std::string& path, int line) {
  return path + ":" + std::to_string(line) + ": ";
}

// Spaces, tabs and carriage returns go from both ends, so files with CRLF line ends read the same
// as files with LF; a string of nothing else gives an empty one. The second search cannot fail
// once the first has found a character. For " ab " the first is at 1 and the last at 2, so the
// length is 2.
std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// Reads numbers up to the end of the line and replaces what `out` held. "1 2 x" stops at x before
// the end and gives false, while an empty rest gives true with no numbers, so callers must still
// check the count.
bool numbers(std::istringstream& s, std::vector<double>& out) {
  out.clear();
  double v;
  while (s >> v) out.push_back(v);
  return s.eof();
}

// Rounds to the nearest whole micrometre, so a product that lands just under a whole number is not
// cut to the one below. 2.54 becomes 2540.
int micrometres(double mm) {
  return static_cast<int>(std::lround(mm * 1000.0));
}

// Calls take(word, rest, what) for every line that holds a word after its
// comment is cut; a false result stops with `what` and the line named.
template <class F>
bool ReadLines(const std::string& path, std::string& error, F&& take) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line, what;
  // The number goes up for blank and comment lines too, so a message names the line as a text
  // editor counts it.
  for (int no = 1; std::getline(in, line); ++no) {
    // The cut is made wherever the sign stands, even among the words of a text, so no value in
    // these descriptions can contain '#'.
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream s(line);
    std::string word;
    if (!(s >> word)) continue;
    if (!take(word, s, what)) {
      error = where(path, no) + what;
      return false;
    }
  }
  return true;
}

} // namespace

// A small state machine over the lines: `e` is the element being filled and `view` the side of it
// that takes items and pins, both null until their words come. Elements are appended to `out`, and
// a failure leaves there what was read before it.
bool ReadLibrary(const std::string& path, std::vector<Element>& out, std::string& error) {
  Element* e = nullptr;
  View* view = nullptr;
  const bool read = ReadLines(path, error, [&](const std::string& word, std::istringstream& s, std::string& what) {
    auto fail = [&](const std::string& m) {
      what = m;
      return false;
    };
    if (word == "element") {
      // Besides catching a forgotten "end", this keeps `e` valid: it points into `out`, which may
      // move its elements when it grows, so nothing may be added while an element is open.
      if (e) return fail("the element before has no end");
      out.emplace_back();
      e = &out.back();
      // Otherwise the pointer would still lead into the element before, and items given ahead of
      // "scheme" or "board" would go there.
      view = nullptr;
      return (s >> e->name) ? true : fail("an element needs a name");
    }
    if (!e) return fail("no element started");
    if (word == "end") {
      // Comparing the counts is enough, because pins are accepted only as 1, 2, ... in order. The
      // check that there is at least one pin also matters to AddView, which takes the first pin as
      // the marker's place.
      if (e->scheme.pins.empty() || e->scheme.pins.size() != e->board.pins.size())
        return fail(e->name + ": the scheme and the board need the same pins");
      e = nullptr;
      return true;
    }
    if (word == "scheme" || word == "board") {
      view = word == "scheme" ? &e->scheme : &e->board;
      return true;
    }
    if (!view) return fail("no view (scheme or board) started");
    // Handled before the numbers are read, since what follows the height is free words and would
    // fail that reading.
    if (word == "text") {
      Item t;
      t.kind = Item::Text;
      Point p;
      if (!(s >> p.x >> p.y >> t.r)) return fail("a text needs x y height");
      t.points.push_back(p);
      std::getline(s >> std::ws, t.chars);
      t.chars = trim(t.chars);
      if (t.chars.empty()) return fail("a text needs its words");
      view->items.push_back(t);
      return true;
    }
    std::vector<double> v;
    // A misspelt word followed by something other than numbers is reported here, not as an unknown
    // word.
    if (!numbers(s, v)) return fail("numbers expected after " + word);
    if (word == "pin") {
      if (v.size() != 3) return fail("a pin needs its number, x and y");
      // With two pins already stored the next must be number 3, which keeps pin k at index k - 1.
      if (static_cast<int>(v[0]) != static_cast<int>(view->pins.size()) + 1)
        return fail("pins are numbered 1, 2, ... in order");
      view->pins.push_back({v[1], v[2]});
      return true;
    }
    Item it;
    if (word == "line" || word == "path" || word == "closed") {
      // A path or closed outline takes two points or more, a line exactly two: six numbers make a
      // path of three points but are refused for a line.
      if (v.size() % 2 != 0 || v.size() < 4 || (word == "line" && v.size() != 4))
        return fail(word + " needs pairs of coordinates");
      it.kind = word == "closed" ? Item::Closed : Item::Path;
      for (size_t i = 0; i < v.size(); i += 2) it.points.push_back({v[i], v[i + 1]});
    } else if (word == "circle") {
      if (v.size() != 3 || !(v[2] > 0)) return fail("a circle needs x y and a radius above 0");
      it.kind = Item::Circle;
      it.points.push_back({v[0], v[1]});
      it.r = v[2];
    } else if (word == "arc") {
      if (v.size() != 5 || !(v[2] > 0)) return fail("an arc needs x y radius from to");
      it.kind = Item::Arc;
      it.points.push_back({v[0], v[1]});
      it.r = v[2];
      it.from = v[3];
      it.to = v[4];
    } else {
      return fail("unknown word " + word);
    }
    view->items.push_back(it);
    return true;
  });
  if (!read) return false;
  // The input ended inside an element, so the message gives the element's name instead of a line.
  if (e) {
    error = path + ": " + e->name + " has no end";
    return false;
  }
  return true;
}

// The lines may come in any order. A later "model" or "params" replaces the earlier one, while
// parts, nets and list entries add up. Net designators are not compared with the parts here;
// JoinNet looks them up when the sample is built.
bool ReadSample(const std::string& path, Sample& out, std::string& error) {
  const bool read = ReadLines(path, error, [&](const std::string& word, std::istringstream& s, std::string& what) {
    auto fail = [&](const std::string& m) {
      what = m;
      return false;
    };
    if (word == "model") return (s >> out.name) ? true : fail("the model needs a name");
    if (word == "params") {
      std::vector<double> v;
      if (!numbers(s, v) || v.size() != 8) return fail("params needs the eight task header values");
      out.routeParams.assign(v.begin(), v.end());
      return true;
    }
    if (word == "part") {
      Part p;
      double sx, sy, bx, by;
      if (!(s >> p.element >> p.designator >> sx >> sy >> bx >> by))
        return fail("part needs ELEMENT DESIGNATOR and the scheme and board points");
      p.schemeX = micrometres(sx), p.schemeY = micrometres(sy);
      p.boardX = micrometres(bx), p.boardY = micrometres(by);
      out.parts.push_back(p);
      return true;
    }
    if (word == "net") {
      std::vector<NetPin> net;
      for (std::string pin; s >> pin;) {
        // The first dot divides the name: "D1.2" gives designator "D1" and pin 2.
        const auto dot = pin.find('.');
        if (dot == std::string::npos) return fail("a net pin is DESIGNATOR.PIN");
        net.push_back({pin.substr(0, dot), std::atoi(pin.c_str() + dot + 1)});
      }
      if (net.size() < 2) return fail("a net joins two pins or more");
      out.nets.push_back(net);
      return true;
    }
    if (word == "list") {
      std::string rest;
      std::getline(s >> std::ws, rest);
      std::vector<std::string> f;
      std::istringstream fs(rest);
      for (std::string field; std::getline(fs, field, '|');) f.push_back(trim(field));
      // An empty field between two bars counts, but a bar at the very end adds none: "a||c|" gives
      // three fields.
      if (f.size() < 3 || f.size() > 4) return fail("list needs name | designators | parameters [| remark]");
      // Adds an empty remark when only three fields were given, so that f[3] exists.
      f.resize(4);
      out.list.push_back({f[0], f[1], f[2], f[3]});
      return true;
    }
    return fail("unknown word " + word);
  });
  if (!read) return false;
  // Only possible once all lines are read, as their order is free. Nets and list entries may be
  // absent.
  if (out.name.empty() || out.routeParams.size() != 8 || out.parts.empty()) {
    error = path + ": the sample needs model, params and parts";
    return false;
  }
  return true;
}

} // namespace startdata
