// One check that a model's drawing and its files describe the same board:
// the entity numbers, the element records of Serv\Zapis.ink, the element
// list Serv\Prizn.dat, the connection index and net list, and the routing
// task. Every end-to-end test of a model ends with it. It reads the files
// with its own small parsers where it can, so a fault shared by a writer and
// its reader still shows.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "editor/document/ElementRecords.h"
#include "editor/document/NetFiles.h"
#include "editor/document/RoutedTraces.h"
#include "editor/document/WorkFiles.h"
#include "editor/state/DocumentState.h"
#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

namespace consistency {

struct Live {
  std::uint8_t kind;
  entity_header h;
  std::vector<cpoint> points; // a segment's ends; a polyline's points; a text's origin
  std::vector<cpoint> extent; // a circle's or arc's corners
};

inline std::vector<Live> LiveEntities(const list_db* db) {
  std::vector<Live> out;
  obj_handle cursor = db ? db->head : obj_handle{-1, 0};
  for (obj_handle item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS); item.page != -1;
       item = vxpl_next_entity(db, &cursor, VXPL_LIVE_KINDS)) {
    Live l{vxpl_entity_kind(item), vxpl_get<entity_header>(item), {}, {}};
    if (l.kind == VXPL_SEGMENT) {
      const plot_segment s = vxpl_get<plot_segment>(item);
      l.points = {s.s.p1, s.s.p2};
    } else if (l.kind == VXPL_TEXT) {
      std::string bytes(vx_get_boxed_obj_size(item), '\0');
      vxpl_read_entity(item, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
      if (bytes.size() >= offsetof(plot_text, t) + sizeof(cpoint))
        l.points = {reinterpret_cast<const plot_text*>(bytes.data())->t.origin};
    } else if (l.kind == VXPL_CIRCLE || l.kind == VXPL_ARC) {
      // Extent only: the centre less and plus the radius.
      const circle c = l.kind == VXPL_CIRCLE ? vxpl_get<plot_circle>(item).c
                                             : circle{vxpl_get<plot_arc>(item).arc.centre, vxpl_get<plot_arc>(item).arc.r};
      l.extent = {{c.centre.x - c.r, c.centre.y - c.r}, {c.centre.x + c.r, c.centre.y + c.r}};
    } else if (l.kind == VXPL_POLYLINE) {
      std::string bytes(vx_get_boxed_obj_size(item), '\0');
      vxpl_read_entity(item, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
      const auto* p = reinterpret_cast<const plot_polyline*>(bytes.data());
      for (std::uint32_t i = 0; i < p->pl.n; ++i) l.points.push_back(p->pl.p[i]);
    }
    out.push_back(std::move(l));
  }
  return out;
}

// The routing task's blocks as point lists (millimetres, width dropped),
// read on their own: a count line, then "%8.2f" values ten to a line.
inline bool ReadTaskBlocks(const std::string& text, std::vector<std::vector<std::pair<double, double>>>& blocks) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  for (size_t r = 1; r < lines.size();) {
    const int m = std::atoi(lines[r].substr(0, 8).c_str());
    if (m == 1) return true;
    if (m < 5) return false;
    std::vector<double> v;
    for (int k = 0; k < m; ++k) {
      const size_t line = r + 1 + static_cast<size_t>(k / 10);
      if (line >= lines.size()) return false;
      v.push_back(std::atof(lines[line].substr(static_cast<size_t>(k % 10) * 8, 8).c_str()));
    }
    std::vector<std::pair<double, double>> pts;
    for (int k = 0; k + 1 < m - 1; k += 2) pts.emplace_back(v[k], v[k + 1]);
    blocks.push_back(pts);
    r += 1 + static_cast<size_t>((m + 9) / 10);
  }
  return false;
}

// Adds a failure for every disagreement; `what` names the test's step.
inline void ExpectModelConsistent(const std::string& what) {
  SCOPED_TRACE("model consistency after " + what);
  const list_db* db = g_doc.PlotDb;
  ASSERT_NE(db, nullptr);
  const std::vector<Live> live = LiveEntities(db);

  // Numbers: 1..EntityCount, each once.
  std::set<std::int32_t> numbers;
  for (const Live& l : live) EXPECT_TRUE(numbers.insert(l.h.number).second) << "number twice: " << l.h.number;
  EXPECT_EQ(static_cast<std::int32_t>(live.size()), g_doc.EntityCount);
  if (!numbers.empty()) {
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), static_cast<std::int32_t>(live.size()));
  }

  // Elements: record k and list line k describe the element whose members
  // carry owner k and numbers inside the record's range.
  const std::string dir = workfiles::ModelWorkDir();
  ASSERT_FALSE(dir.empty());
  std::int32_t lastLine = 0;
  std::vector<ElementRecord> records;
  std::vector<ElementListLine> list;
  const bool haveRecords = ReadElementRecords(lastLine, records);
  const bool haveList = ReadElementList(list);
  std::set<std::int32_t> owners;
  for (const Live& l : live)
    if (l.h.grouped == 1 && (l.h.role == 1 || l.h.role == 2)) owners.insert(l.h.owner);
  if (!owners.empty()) {
    ASSERT_TRUE(haveRecords);
    ASSERT_TRUE(haveList);
  }
  EXPECT_EQ(records.size(), list.size()) << "element records against element list lines";
  EXPECT_EQ(static_cast<size_t>(lastLine > 0 ? lastLine - 1 : 0), records.size());
  EXPECT_EQ(owners.size(), records.size()) << "elements in the drawing against element records";
  if (!owners.empty()) {
    EXPECT_EQ(*owners.begin(), 1);
    EXPECT_EQ(*owners.rbegin(), static_cast<std::int32_t>(owners.size()));
  }
  for (const Live& l : live) {
    const bool member = l.h.grouped == 1 && (l.h.role == 1 || l.h.role == 2);
    if (member) {
      ASSERT_GE(l.h.owner, 1);
      ASSERT_LE(static_cast<size_t>(l.h.owner), records.size()) << "entity " << l.h.number;
      const ElementRecord& r = records[static_cast<size_t>(l.h.owner - 1)];
      EXPECT_TRUE(l.h.number > r.first && l.h.number <= r.last)
          << "entity " << l.h.number << " of element " << l.h.owner << " outside its record " << r.first << ".."
          << r.last;
      EXPECT_EQ(l.h.owner_index, l.h.owner + 1) << "entity " << l.h.number;
    }
    if (l.h.role == 3 && l.h.grouped == 1 && l.h.owner != 0) {
      EXPECT_LE(static_cast<size_t>(l.h.owner), records.size()) << "designator " << l.h.number;
    }
  }
  for (size_t k = 0; k < records.size(); ++k) {
    const ElementRecord& r = records[k];
    EXPECT_LT(r.first, r.last) << "record " << k + 1;
    if (k > 0) {
      EXPECT_LE(records[k - 1].last, r.first) << "records " << k << " and " << k + 1 << " overlap";
    }
    for (const Live& l : live) {
      if (l.h.number > r.first && l.h.number <= r.last) {
        EXPECT_TRUE(l.h.grouped == 1 && l.h.owner == static_cast<std::int32_t>(k + 1))
            << "entity " << l.h.number << " (role " << l.h.role << ", owner " << l.h.owner
            << ") inside the record of element " << k + 1;
      }
    }
  }

  // Nets: the index's ranges hold exactly the drawing's connection pieces,
  // in chain order, joining the pins the net list names at their contacts.
  std::map<std::pair<int, int>, cpoint> contactAt;
  for (const Live& l : live)
    if (l.kind == VXPL_SEGMENT && l.h.role == 2 && l.h.ref1 != 0 && !l.points.empty())
      contactAt[{l.h.owner, l.h.ref1}] = l.points[0];
  std::map<std::int32_t, const Live*> pieceByNumber;
  for (const Live& l : live)
    if (l.kind == VXPL_POLYLINE && l.h.role == 6) pieceByNumber[l.h.number] = &l;
  const std::string index = workfiles::WorkFilePath(dir, workfiles::kNveskFile);
  netfiles::NetIndex nets;
  std::vector<std::vector<cpoint>> netPoints; // per live net, its pins' contact points
  if (!psys::file_exists(index)) {
    EXPECT_TRUE(pieceByNumber.empty()) << "connection pieces without a connection index";
  } else {
    ASSERT_TRUE(nets.Load(index));
    ASSERT_TRUE(nets.ok()) << nets.problem();
    netfiles::NetList netList;
    const bool haveList = netList.Load(workfiles::WorkFilePath(dir, workfiles::kShcepnFile));
    std::set<std::int32_t> claimed;
    for (const netfiles::Net& n : nets.nets()) {
      if (n.wordCount <= 5) continue;
      SCOPED_TRACE("net at index record " + std::to_string(2 * n.j));
      const int pieces = n.last - n.first;
      EXPECT_EQ(pieces, n.wordCount - 5) << "segments against pins";
      std::vector<cpoint> pts;
      for (int i = 1; i <= pieces; ++i) {
        const std::int32_t number = n.first + i;
        claimed.insert(number);
        auto it = pieceByNumber.find(number);
        if (it == pieceByNumber.end()) {
          ADD_FAILURE() << "no connection piece numbered " << number;
          continue;
        }
        const Live& piece = *it->second;
        EXPECT_EQ(piece.h.owner, 2 * n.j) << "piece " << number;
        ASSERT_EQ(piece.points.size(), 2u);
        netfiles::SegmentRefs refs;
        if (haveList && netfiles::ConnectionRefs(n, i, &netList, refs)) {
          EXPECT_EQ(piece.h.ref1, refs.ref1) << "piece " << number;
          EXPECT_EQ(piece.h.ref2, refs.ref2) << "piece " << number;
          EXPECT_EQ(piece.h.ref3, refs.ref3) << "piece " << number;
          EXPECT_EQ(piece.h.ref4, refs.ref4) << "piece " << number;
        }
        for (int end = 0; end < 2; ++end) {
          const int e = end == 0 ? piece.h.ref1 : piece.h.ref3, pin = end == 0 ? piece.h.ref2 : piece.h.ref4;
          auto c = contactAt.find({e, pin});
          if (c == contactAt.end()) {
            ADD_FAILURE() << "piece " << number << " names element " << e << " pin " << pin << ", not in the drawing";
            continue;
          }
          EXPECT_NEAR(piece.points[end].x, c->second.x, 1.0) << "piece " << number << " end " << end;
          EXPECT_NEAR(piece.points[end].y, c->second.y, 1.0) << "piece " << number << " end " << end;
          if (end == 0 || i == pieces) pts.push_back(c->second);
        }
        if (i > 1) {
          // The chain: each piece starts where the one before ended.
          auto prev = pieceByNumber.find(number - 1);
          if (prev != pieceByNumber.end()) {
            EXPECT_TRUE(prev->second->h.ref3 == piece.h.ref1 && prev->second->h.ref4 == piece.h.ref2)
                << "chain broken before piece " << number;
          }
        }
      }
      netPoints.push_back(pts);
    }
    for (const auto& [number, piece] : pieceByNumber)
      EXPECT_TRUE(claimed.count(number)) << "connection piece " << number << " belongs to no net's range";
  }

  // The routing task: every block is the pins of one net, or of nets the
  // router's input joined. While the model keeps results routed in the
  // other view, the task stays the one they were routed for.
  std::string task;
  const std::string taskPath = workfiles::WorkFilePath(workfiles::DrawingDir(), "Veskd8.dat");
  const int routed = RoutedResultsView(workfiles::DrawingDir());
  const bool taskOfThisView = routed == 0 || routed == g_doc.ModelView;
  if (!netPoints.empty() && taskOfThisView && psys::read_file(taskPath, task)) {
    std::vector<std::vector<std::pair<double, double>>> blocks;
    ASSERT_TRUE(ReadTaskBlocks(task, blocks)) << "routing task damaged";
    auto inBlock = [](const std::vector<std::pair<double, double>>& b, cpoint p) {
      for (const auto& q : b)
        if (std::fabs(q.first - p.x / 1000.0) < 0.011 && std::fabs(q.second - p.y / 1000.0) < 0.011) return true;
      return false;
    };
    std::vector<int> covered(blocks.size(), 0);
    for (size_t n = 0; n < netPoints.size(); ++n) {
      int found = -1;
      for (size_t b = 0; b < blocks.size() && found < 0; ++b)
        if (!netPoints[n].empty() && inBlock(blocks[b], netPoints[n][0])) found = static_cast<int>(b);
      if (found < 0) {
        ADD_FAILURE() << "net " << n + 1 << " of the index is missing from the routing task";
        continue;
      }
      for (const cpoint& p : netPoints[n])
        EXPECT_TRUE(inBlock(blocks[static_cast<size_t>(found)], p))
            << "routing task block " << found + 1 << " lacks a pin of net " << n + 1;
      covered[static_cast<size_t>(found)] += static_cast<int>(netPoints[n].size());
    }
    for (size_t b = 0; b < blocks.size(); ++b)
      EXPECT_GE(static_cast<size_t>(covered[b]), blocks[b].size())
          << "routing task block " << b + 1 << " holds points of no net";
  }
}

} // namespace consistency
