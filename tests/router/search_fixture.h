// Small routing grids drawn as text for the search tests.
//
// Rows are given top first (highest y first); cell (1, 1) is the bottom-left
// character. Cell step 1, so the board coordinate of cell c is c - 1.
//   .  free (10000)        #  obstacle or finished trace (9999)
//   -  9991   |  9992   =  9993   !  9994   (directed trace cells)
//   0  tree cell (0)       a..z  a free cell that a test names
//   A..Z  an obstacle cell (a pin pad) that a test names
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/sys/sys.h"
#include "router/context.h"
#include "router/search.h"

namespace stest {

struct Cell {
  int x, y;
  bool operator==(const Cell&) const = default;
};

inline char code_char(int v) {
  switch (v) {
  case 10000: return '.';
  case 9999: return '#';
  case 9991: return '-';
  case 9992: return '|';
  case 9993: return '=';
  case 9994: return '!';
  case 0: return '0';
  // A cell where a trace crosses an earlier one: in a tree, or stamped with
  // the later trace's direction 1 .. 4.
  case 9980: return '*';
  case 9981: return '+';
  case 9982: return '%';
  case 9983: return '&';
  case 9984: return '$';
  case 30001: return 'x';
  default: return '?';
  }
}

class Board {
public:
  // mode 0, 1 or 2; weights p3 (distance), p4 (step), p5 (bend), p6 (band).
  Board(int mode, const std::vector<std::string>& rows, float p3 = 1, float p4 = 1, float p5 = 2,
        float p6 = 5) {
    char tmpl[] = "/tmp/search_test_XXXXXX";
    const char* d = mkdtemp(tmpl);
    EXPECT_NE(d, nullptr);
    dir_ = d ? d : "/tmp";
    ctx.dir = dir_;
    ctx.rtprm.p = {mode == 0 ? 0.0f : (mode == 1 ? 1.0f : 2.0f), 0, p3, p4, p5, p6, 1, 1};
    ctx.geo.sx = ctx.geo.sy = 1.0f;
    const int ny = static_cast<int>(rows.size());
    const int nx = static_cast<int>(rows.at(0).size());
    ctx.mopen(nx, ny);
    ctx.geo.xmax = static_cast<float>(nx - 1);
    ctx.geo.ymax = static_cast<float>(ny - 1);
    for (int r = 0; r < ny; ++r) {
      const int y = ny - r;
      EXPECT_EQ(static_cast<int>(rows[r].size()), nx) << "row " << r;
      for (int x = 1; x <= nx; ++x) {
        const char ch = rows[r][static_cast<std::size_t>(x - 1)];
        int v = 10000;
        switch (ch) {
        case '#': v = 9999; break;
        case '-': v = 9991; break;
        case '|': v = 9992; break;
        case '=': v = 9993; break;
        case '!': v = 9994; break;
        case '0': v = 0; break;
        case '*': v = 9980; break;
        case '+': v = 9981; break;
        case '%': v = 9982; break;
        case '&': v = 9983; break;
        case '$': v = 9984; break;
        default:
          if (ch >= 'A' && ch <= 'Z') v = 9999;
          break;
        }
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) named_[ch] = {x, y};
        ctx.mput(x, y, static_cast<std::int16_t>(v));
      }
    }
    ctx.run.pass = 1;
    ctx.run.idx = 5;
  }
  ~Board() {
    ctx.mclose_delete();
    for (const auto& f : psys::list_dir(dir_, "*")) psys::delete_file(psys::join_path(dir_, f));
    ::rmdir(dir_.c_str());
  }

  Cell at(char name) const { return named_.at(name); }

  // The net's pins, given by cell names, at the grid points of their cells
  // (or displaced by the given offsets), then the trailing value 0.
  void net(const std::vector<char>& names, const std::vector<std::array<float, 2>>& shift = {}) {
    corbeth::PinList& p = ctx.pinlst;
    int k = 1;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const Cell c = at(names[i]);
      const float dx = i < shift.size() ? shift[i][0] : 0.0f;
      const float dy = i < shift.size() ? shift[i][1] : 0.0f;
      p.pin(k++) = static_cast<float>(c.x - 1) + dx;
      p.pin(k++) = static_cast<float>(c.y - 1) + dy;
    }
    p.pin(k) = 0.0f;
    p.npin = static_cast<std::int16_t>(k);
    ctx.pinsav = p;
    ctx.run.tree_flag = names.size() > 2 ? 1 : 0;
  }

  // The grid as rows, top first, with code_char.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (int y = ctx.geo.ny; y >= 1; --y) {
      std::string r;
      for (int x = 1; x <= ctx.geo.nx; ++x) r += code_char(ctx.mget(x, y));
      out.push_back(r);
    }
    return out;
  }

  // Points of trace-buffer record `n` (1-based), without its two pairs.
  std::vector<std::array<float, 2>> record(int n) {
    const auto& tb = ctx.search.trbuf;
    int s = 1, k = 0;
    for (int e = 1; e <= tb.n; ++e) {
      if (!tb.at(e).is_end()) continue;
      if (++k == n) {
        std::vector<std::array<float, 2>> pts;
        for (int i = s; i <= e - 2; ++i) pts.push_back({tb.at(i).x(), tb.at(i).y()});
        return pts;
      }
      s = e + 1;
    }
    return {};
  }
  // End-pair y of record n.
  float record_end(int n) {
    const auto& tb = ctx.search.trbuf;
    int k = 0;
    for (int e = 1; e <= tb.n; ++e)
      if (tb.at(e).is_end() && ++k == n) return tb.at(e).y();
    return -12345.0f;
  }

  corbeth::RouterContext ctx;

private:
  std::string dir_;
  std::map<char, Cell> named_;
};

using Points = std::vector<std::array<float, 2>>;

inline void expect_points(const Points& got, const Points& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i][0], want[i][0], 1e-4) << what << " point " << i;
    EXPECT_NEAR(got[i][1], want[i][1], 1e-4) << what << " point " << i;
  }
}

} // namespace stest
