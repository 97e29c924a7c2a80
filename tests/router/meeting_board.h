// A board where a restarted search's two halves cross another net's trace at
// neighbouring cells (mode 1, all weights 0, so each expansion takes the next
// cell of a one-cell corridor and the order of the cells is known).
//
// The trace T runs along row 102 from its pin P at x = 2 to its pin at
// x = 10 (rows and columns are cells, from 1; T's cells '='). The first half
// starts at 's' in a serpentine of 50 runs (rows 2 .. 100) whose last gap
// (6, 101) leads up onto T at A = (6, 102): A is cell 5000 of the corridor,
// so the restart finds it in the first front. The second half starts at 'g'
// at the right end of row 105, runs left and comes down the column x = 7
// onto T at B = (7, 102), beside A. The move B -> A runs along T, so the
// halves may not meet there; nothing else of the first front is in reach.
// Mirrored, the board runs right to left.
//
// With `crossing`, a third net U (pins below and above T at x = 7) crosses
// T at X = (7, 102), and the second half comes down the column x = 8 onto T
// at B = (8, 102); the corridor is one cell shorter, so the first half
// crosses T at A, takes its one step along T into X and leaves X in the
// front at the restart. X is a cell of both T and U: every move into it runs
// along one of them, and the halves may not meet there either.
//
// With `across`, the second half comes down the column x = 6 onto A itself:
// the halves meet there across T, and the trace runs straight on through A,
// a point of its polyline where it crosses T.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace rtest {

struct MeetingBoard {
  static constexpr int kNx = 106, kNy = 106, kRuns = 50;
  std::vector<std::string> rows; // top first
  bool crossing = false;

  explicit MeetingBoard(bool mirror, bool crossing = false, bool across = false) : crossing(crossing) {
    std::vector<std::string> g(kNy + 1, std::string(kNx + 1, '#')); // [y][x], from 1
    auto put = [&](int x, int y, char c) { g[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = c; };
    const int shift = 4;
    const int first = crossing ? 53 : 52, bx = crossing ? 8 : (across ? 6 : 7);
    for (int k = 1; k <= kRuns; ++k) {
      for (int x = k == 1 ? first : 2; x <= 101; ++x) put(x + shift, 2 * k, '.');
      if (k < kRuns) put((k % 2 ? 101 : 2) + shift, 2 * k + 1, '.');
    }
    put(first + shift, 2, 's');
    put(6, 101, '.');
    put(2, 102, 'P');
    for (int x = 3; x <= 9; ++x) put(x, 102, '=');
    put(10, 102, 'Q');
    put(bx, 102, 'b');
    put(6, 102, 'a');
    put(bx, 103, '.');
    put(bx, 104, '.');
    for (int x = bx; x <= kNx - 1; ++x) put(x, 105, '.');
    if (crossing) {
      put(7, 101, 'U');
      put(7, 102, 'x');
      put(7, 103, 'V');
    }
    put(kNx - 1, 105, 'g');
    for (int y = kNy; y >= 1; --y) {
      std::string r;
      for (int x = 1; x <= kNx; ++x) r += g[static_cast<std::size_t>(y)][static_cast<std::size_t>(mirror ? kNx + 1 - x : x)];
      rows.push_back(r);
    }
  }

  char at(int x, int y) const { return rows[static_cast<std::size_t>(kNy - y)][static_cast<std::size_t>(x - 1)]; }

  // The routeauthor description: walls as lines, T as net 1 (routed first,
  // from its right pin, straight along its row), U as net 2 with `crossing`,
  // the corridor's ends as the last net.
  std::string description() const {
    std::ostringstream o;
    o << "board " << kNx - 1 << " " << kNy - 1 << "\nmode 1\nstep 1 1\nlayers Y\ncosts 0 0 0 0 0\n";
    std::string pins[128];
    for (int y = 1; y <= kNy; ++y)
      for (int x = 1; x <= kNx;) {
        const char c = at(x, y);
        if (c != '#') {
          if (c != '.' && c != '=' && c != 'a' && c != 'b' && c != 'x')
            pins[static_cast<unsigned char>(c)] = std::to_string(x - 1) + " " + std::to_string(y - 1);
          ++x;
          continue;
        }
        int e = x;
        while (e + 1 <= kNx && at(e + 1, y) == '#') ++e;
        o << "line " << x - 1 << " " << y - 1 << " " << e - 1 << " " << y - 1 << "\n";
        x = e + 1;
      }
    // The first pin is the search's goal, the second its start.
    o << "net 0.2 " << pins['P'] << " " << pins['Q'] << "\n";
    if (crossing) o << "net 0.2 " << pins['U'] << " " << pins['V'] << "\n";
    o << "net 0.2 " << pins['g'] << " " << pins['s'] << "\n";
    return o.str();
  }
};

} // namespace rtest
