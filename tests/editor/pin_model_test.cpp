// The sample model through File > Open and the mouse: a copy whose store
// cannot be written leaves no record or list line behind, and a model
// opened without its routing task gets the one its net index describes.
#include "model_in_step_support.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/document/ElementRecords.h"
#include "editor/document/RouteTask.h"
#include "editor/document/WorkFiles.h"

namespace {

using consistency::ExpectModelConsistent;

class PinModel : public SampleModelTest {
protected:
  // The element records and list lines, as the model's readers take them.
  static std::string records() {
    std::int32_t last = 0;
    std::vector<ElementRecord> rs;
    std::vector<ElementListLine> lines;
    if (!ReadElementRecords(last, rs) || !ReadElementList(lines)) return "unreadable";
    std::string out = std::to_string(last) + ":";
    for (const ElementRecord& r : rs) out += " " + std::to_string(r.first) + "-" + std::to_string(r.last);
    for (const ElementListLine& l : lines)
      out += " | " + l.path + " " + std::to_string(l.schemeX) + "," + std::to_string(l.schemeY);
    return out;
  }
};

// The copy store fails only when it is closed, after the copies' records
// and list lines were written during the walk: they are taken back.
TEST_F(PinModel, ACopyStoreThatFailsTakesTheRecordsAndListLinesBack) {
  OpenSample();
  const int before = elements();
  // A part of element 1 to pick, and its first pin to drag from.
  cpoint part{};
  for (const consistency::Live& l : consistency::LiveEntities(g_doc.PlotDb))
    if (l.h.owner == 1 && l.h.role == 1 && l.points.size() >= 2)
      part = {(l.points[0].x + l.points[1].x) / 2, (l.points[0].y + l.points[1].y) / 2};
  const QPoint base = device(pinOf(1, 1));
  const std::string recordsBefore = records();
  const std::string store = workfiles::WorkFilePath(workfiles::DrawingDir(), "Handler1.dat");
  psys::delete_file(store);
  ASSERT_EQ(::symlink("/dev/full", store.c_str()), 0);

  arm(MainForm->Copypr1);
  click(device(part));
  ASSERT_NE(g_ed.PickFound, 0);
  messages_.clear();
  drag(base, base + QPoint(40, 0));
  ASSERT_EQ(messages_.size(), 1u) << ::testing::PrintToString(messages_);
  EXPECT_NE(messages_[0].find("the copies are not in the drawing"), std::string::npos) << messages_[0];
  EXPECT_EQ(elements(), before);
  EXPECT_EQ(records(), recordsBefore);
  ExpectModelConsistent("a copy whose store could not be written");

  // With a store that takes the copy, the same copy makes one element.
  ASSERT_TRUE(psys::delete_file(store));
  arm(MainForm->Copypr1);
  click(device(part));
  drag(base, base + QPoint(40, 0));
  EXPECT_EQ(elements(), before + 1) << ::testing::PrintToString(messages_);
  EXPECT_NE(records(), recordsBefore);
  ExpectModelConsistent("a copy");
}

// Open makes the routing task a model lacks from its net index: the task
// it leaves is the one the nets give, not a skeleton without them.
TEST_F(PinModel, OpenWithoutARoutingTaskBuildsItFromTheNets) {
  ASSERT_TRUE(psys::delete_file(p("start/Samples/Astable/Veskd8.dat")));
  OpenSample();
  const std::string task = workfiles::WorkFilePath(workfiles::ModelWorkDir(), "Veskd8.dat");
  std::string opened;
  ASSERT_TRUE(psys::read_file(task, opened));
  ASSERT_EQ(WriteRouteTask(g_doc.PlotDb), 0);
  std::string rebuilt;
  ASSERT_TRUE(psys::read_file(task, rebuilt));
  EXPECT_EQ(opened, rebuilt);
  // More than the header, one net line and the end: the sample's nets.
  EXPECT_GT(std::count(opened.begin(), opened.end(), '\n'), 3);
}

} // namespace
