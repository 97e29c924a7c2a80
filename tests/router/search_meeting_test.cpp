// A restarted search whose two halves cross one trace at neighbouring cells
// (the board of meeting_board.h): the first half crosses the trace at A just
// as the restart comes, the second crosses it at B beside A. Seen from B, A
// is a cell of the first front, but the move B -> A runs along the trace, so
// the halves may not meet there.
#include <gtest/gtest.h>

#include "router/search.h"
#include "meeting_board.h"
#include "search_fixture.h"

using stest::Board;

TEST(SearchGolden, RestartedHalvesMeetOnlyAcrossATrace) {
  for (bool mirror : {false, true}) {
    SCOPED_TRACE(mirror ? "mirrored" : "as drawn");
    const rtest::MeetingBoard m(mirror);
    Board b(1, m.rows, 0, 0, 0, 0);
    const stest::Cell a = b.at('a'), bb = b.at('b');
    b.ctx.mput(a.x, a.y, 9993);
    b.ctx.mput(bb.x, bb.y, 9993);
    b.net({'g', 's'});
    corbeth::route_connection(b.ctx);
    const auto& w = b.ctx.search.wavst;
    // The second half found A only along the trace: it may not meet there,
    // and its front runs out.
    EXPECT_EQ(w.restarted, 1);
    EXPECT_EQ(w.result, 6);
    EXPECT_FLOAT_EQ(b.record_end(1), -6.0f);
    // The trace is whole again: both crossed cells have its code back.
    EXPECT_EQ(b.ctx.mget(a.x, a.y), 9993);
    EXPECT_EQ(b.ctx.mget(bb.x, bb.y), 9993);
  }
}
