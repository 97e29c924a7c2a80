// The pass loop of the router and its report SCHET.DAT.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/sys/sys.h"
#include "router/pick.h"
#include "router/restamp.h"
#include "router/run.h"
#include "router/search.h"
#include "router/traceback.h"

namespace corbeth {

namespace {

// 24 × 3600 × 100; elapsed_hundredths adds it when a clock reading falls past midnight.
constexpr std::int64_t kDay = 8640000; // hundredths

struct Clock {
  std::int64_t t = 0;
  void read() { t = psys::hundredths_since_midnight(); }
};

std::int64_t elapsed(const Clock& a, const Clock& b) { return elapsed_hundredths(a.t, b.t); }

// One run of the router, holding its grid context, its open files and its clocks. The options are
// kept by reference, so they must outlive the Runner; rtmain keeps both for the whole call.
struct Runner {
  const RunOptions& opts;
  RouterContext ctx;
  PassFiles f;
  Clock start, end;
  // Set by next_pass_ready and read at the end of run, so that the notice follows the final
  // figures in the report.
  bool ris2_missing = false;
  int layer_shares = 0; // cells of the layer drawings that hold two nets

  explicit Runner(const RunOptions& o) : opts(o) {
    ctx.dir = o.dir;
    ctx.win.cfg_x = o.window_x;
    ctx.win.cfg_y = o.window_y;
    ctx.win.fail_read_at = o.fail_tile_read_at;
    ctx.win.fail_write_at = o.fail_tile_write_at;
    ctx.win.free_bytes = o.free_bytes;
    ctx.win.cfg_resident = o.resident_tiles;
    ctx.search.opnlst.set_literal(o.literal_open_list);
    // The path is built from ctx.dir, so dir has to be set before this.
    ctx.log_path = ctx.path("CORBETH.LOG");
  }

  // Turns a failed write into a stop with exit code 3, which unwinds to rtmain.
  void must(bool ok, const std::string& file) {
    if (!ok) ctx.stop(file + " cannot be written.", 3);
  }
  void report(const std::string& utf8) { must(f.report.line(psys::utf8_to_cp1251(utf8)), "SCHET.DAT"); }
  void listed(const std::string& text) { report(" " + text); }
  void listed(const std::string& text, long long v) { report(" " + text + psys::fortran_i(v, 8)); }

  // Splits hundredths into hours, minutes, seconds and hundredths: 366123 gives 1, 1, 1 and 23.
  void time_line(const std::string& head, std::int64_t t) {
    report(head + psys::fortran_i(t / 360000, 4) + "Ч  " + psys::fortran_i((t % 360000) / 6000, 4) +
           "М  " + psys::fortran_i((t % 6000) / 100, 4) + "С  " + psys::fortran_i(t % 100, 4) + "MC");
  }
  // Modes 1 and 2 print the span from a to b at once. Mode 3 prints nothing: it adds the span to
  // fix_time, held at INT32_MAX, and rsprep prints the sum for the pass.
  void eltime(int mode, const Clock& a, const Clock& b) {
    std::int64_t t = elapsed(a, b);
    if (mode == 1) time_line(" ВРЕМЯ ТРАС.СЛОЯ= ", t);
    if (mode == 2) time_line("ВРЕМЯ ЗАП.МАТРИЦЫ=", t);
    if (mode == 3) {
      std::int64_t ft = ctx.run.fix_time + t;
      ctx.run.fix_time = static_cast<std::int32_t>(std::min<std::int64_t>(ft, INT32_MAX));
    }
  }

  void cntnet() {
    RunState& r = ctx.run;
    // Keeps which of the three counters this net went into. A result other than 5 or 12 is stored
    // as 11, the unrouted case.
    ctx.tallies[r.net_to_route].counted = r.net_result == 5 || r.net_result == 12 ? r.net_result : 11;
    if (r.net_result == 5)
      r.partly_nets++;
    else if (r.net_result == 12)
      r.routed_nets++;
    else
      r.unrouted_nets++;
  }

  void wrcnt() {
    RunState& r = ctx.run;
    report("  РАЗВЕДЕНО ЦЕПЕЙ :" + psys::fortran_i(r.routed_nets, 6));
    report("  НЕ РАЗВЕДЕНО ЦЕПЕЙ :" + psys::fortran_i(r.unrouted_nets, 6));
    report("  РАЗВЕДЕНО ЧАСТИЧНО :" + psys::fortran_i(r.partly_nets, 6));
    // No connection counted: nothing was routed, and nothing divides by zero.
    float pct = 0.0f;
    if (r.connections > 0) {
      // With 40 connections and 3 failed, 3700 / 40 gives 92.50.
      float done = static_cast<float>(r.connections - r.failed_conns) * 100.0f;
      pct = done / static_cast<float>(r.connections);
    }
    report("   РАЗВОДКА = " + psys::fortran_f(pct, 8, 2) + " %");
  }

  // Mode 1 runs between passes, when pass already holds the next number, and mode 2 once at the
  // end. The figures printed are those of the pass just finished, while the heading at the end of
  // mode 1 names the drawing of the pass to come.
  void rsprep(int mode) {
    std::string name = result_name(ctx.run.pass);
    if (mode == 1 || ctx.run.pass == 1) {
      DrawingReader in;
      if (in.open(ctx.path("MRAK.I"))) {
        DrawingWriter out;
        must(out.open(ctx.path(name)), name);
        std::vector<PointSlot> pts;
        bool remove = false, keep_mrak = false;
        for (;;) {
          std::int16_t n = 0;
          DrawingReader::Status s = in.count(n);
          if (s == DrawingReader::kEnd) break;
          // A count that cannot be read, or a negative one, ends the copy and sets keep_mrak,
          // which changes what the reader's close is told about MRAK.I. Records already copied
          // stay written.
          if (s != DrawingReader::kOk || n < 0) {
            keep_mrak = true;
            break;
          }
          if (n == 0) {
            remove = true;
            break;
          }
          if (in.points(pts, n) != DrawingReader::kOk) {
            keep_mrak = true;
            break;
          }
          must(out.pair(pts.data(), n), name);
        }
        in.close(!keep_mrak);
        must(out.close(remove), name);
      }
      ctx.mrkbuf.clear_all();
      ctx.mclose_delete();
    }
    eltime(1, start, end);
    time_line("ВРЕМЯ ФИКСАЦИИ= ", ctx.run.fix_time);
    listed("  ЧИСЛО ЦЕПЕЙ  =", ctx.run.finished_nets);
    listed("  ЧИСЛО ТРАСС  =", ctx.run.connections);
    wrcnt();
    report("  ДЛИНА ТРАСС =" + psys::fortran_f(ctx.run.total_length, 12, 2));
    listed(" - - - - - - - - - - - - - - - - - - -");
    if (mode == 1) {
      listed("       ********************************");
      listed("            РЕЗУЛЬТАТЫ     " + name);
    }
    ctx.mclose_delete();
  }

  // A net of fewer than two distinct pins has nothing to connect.
  void skip_single_pin_nets() {
    // A list of a single value stops the loop although it is below 3 too; the callers test npin
    // again and route nothing more. Later passes skip no net here.
    while (ctx.run.pass == 1 && ctx.pinlst.npin != 1 && ctx.pinlst.npin <= 3) {
      ctx.say("Net " + std::to_string(ctx.run.net_to_route) +
              " has fewer than two distinct pins and is skipped.");
      ctx.run.net_to_route = to_i16(ctx.run.net_to_route + 1, "net number");
      g5(ctx, f);
    }
  }

  // One (count, net, pair) record of TRPOVT.DAT with its values.
  bool read_failed(FailedConn& c) {
    std::string line;
    long long a = 0, b = 0, d = 0;
    if (!f.trpovt.read_line(line) || !field_i(line, 0, 8, a) || !field_i(line, 8, 8, b) ||
        !field_i(line, 16, 8, d))
      return false;
    // The count comes from a file, so it is held to 0..kMaxPinValues before it sizes the buffer.
    // The values themselves are dropped: they are read to bring the file to the next record.
    int n = a <= 0 ? 0 : static_cast<int>(std::min<long long>(a, kMaxPinValues));
    std::vector<float> v(static_cast<std::size_t>(std::max(n, 1)));
    if (!f.trpovt.values(v.data(), n, 8, 2)) return false;
    // Checked before c is touched, so a false answer leaves the caller's record as it was.
    if (a > INT16_MAX || b > INT16_MAX || d > INT16_MAX || a < INT16_MIN || b < INT16_MIN || d < INT16_MIN)
      return false;
    c.count = static_cast<std::int16_t>(a);
    c.net = static_cast<std::int16_t>(b);
    c.pair = static_cast<std::int16_t>(d);
    return true;
  }
  // The closing record of the list: count 1, net 0, pair 0.
  static bool is_end(const FailedConn& c) { return c.count == 1 && c.net == 0 && c.pair == 0; }

  // The net and pair numbers are copies of fields of current; setting them together keeps the
  // three in step.
  void set_current(const FailedConn& c) {
    ctx.run.current = c;
    ctx.run.net_to_route = c.net;
    ctx.run.pair = c.pair;
  }

  void connection() {
    RunState& r = ctx.run;
    r.connections = to_i16(r.connections + 1, "connections");
    r.net_connections = to_i16(r.net_connections + 1, "net connections");
    // Pairs beyond the size of net_pairs are counted but not kept.
    if (r.net_connections <= static_cast<int>(r.net_pairs.size()))
      r.net_pairs[static_cast<std::size_t>(r.net_connections - 1)] = r.pair;
    ctx.check_signal();
    opts.steps.pick(ctx);
    // A result already set by pick skips the wave, but finish runs either way, so it has to handle
    // both cases. Its time alone goes into fix_time.
    if (ctx.search.wavst.result == 0) opts.steps.wave(ctx);
    Clock a, b;
    a.read();
    opts.steps.finish(ctx);
    b.read();
    eltime(3, a, b);
  }

  // Callers look a few places before and after idx, which may leave the list; such an index reads
  // as 0 instead of reaching outside the pins.
  float pin_or_zero(int k) const { return k >= 1 && k <= kMaxPinValues ? ctx.pinlst.pin(k) : 0.0f; }

  // Steps 9 to 13 of one pass: every connection of every net.
  void route_pass() {
    RunState& r = ctx.run;
    for (;;) { // nets
      for (;;) { // connections
        // idx starts at 5 and moves by 2 for each further connection of the net. With npin 7 the
        // connections run at idx 5 and 7, and tree_flag is set from the first; with npin 5 there
        // is one connection and tree_flag stays 0.
        if (r.tree_flag == 1) r.idx = to_i16(r.idx + 2, "connection index");
        if (pin_or_zero(r.idx - 4) == kListEnd) return;
        if (r.idx < ctx.pinlst.npin) r.tree_flag = 1;
        connection();
        if (r.pass >= 2) {
          FailedConn saved = r.current, rec;
          if (!read_failed(rec)) break;
          // The record belongs to another net or closes the list. It waits in r.next, while the
          // finished net stays current, because the steps at the end of the net, cntnet among
          // them, still work by its number.
          if (is_end(rec) || rec.net != r.net_counter) {
            r.next = rec;
            set_current(saved);
            break;
          }
          set_current(rec);
        }
        if (r.idx >= ctx.pinlst.npin) break;
      }
      // End of the net.
      if (r.tree_flag == 1 && opts.steps.restamp) opts.steps.restamp(ctx);
      g4_xyz(ctx, f);
      r.polylines = 0;
      r.net_connections = 0;
      r.tree_flag = 0;
      r.tree_records = 0;
      r.tree_ends = 0;
      if (r.pass >= 2 && is_end(r.current)) return;
      if (pin_or_zero(r.idx + 1) == kListEnd) {
        r.finished_nets = static_cast<std::int16_t>(r.finished_nets - 1);
        return;
      }
      // Counted before net_to_route moves on, because the tally is filed under that number.
      cntnet();
      r.finished_nets = to_i16(r.finished_nets + 1, "finished nets");
      if (r.pass == 1) r.net_to_route = to_i16(r.net_to_route + 1, "net number");
      nxtnet(ctx, f);
      if (r.pass >= 2) {
        // The record set aside in the inner loop becomes current only after nxtnet has dealt with
        // the finished pins; g5 then reads forward to its net. Net and pair both 0 mean that no
        // failed connection remains.
        set_current(r.next);
        if (r.current.net == 0 && r.current.pair == 0) return;
        g5(ctx, f);
      }
      skip_single_pin_nets();
      if (ctx.pinlst.npin <= 3) return;
      r.idx = 5;
    }
  }

  // Steps 15 to 17: is there a next pass?
  bool next_pass_ready() {
    bool ready = failures_left();
    // A later pass routes on RIS2.I; without it the run ends here, before the
    // report announces a result drawing that would never come.
    if (ready && !ctx.rtprm.single_pass() && !psys::file_exists(ctx.path("RIS2.I"))) {
      ris2_missing = true;
      ctx.say("RIS2.I is missing: the failed connections get no further pass.");
      return false;
    }
    return ready;
  }

  // More than a test: on true, TRPOVT.DAT is left open just after its first record, that record is
  // current, and route_pass reads on from there. The six header values overwrite the first six
  // parameters even when a later check answers false.
  bool failures_left() {
    if (!psys::file_exists(ctx.path("REV.DAT"))) return false;
    respas(ctx, f);
    DrawingReader m;
    std::int16_t n = 0;
    // A zero count at the head of MRAK.I means that there is nothing to route again.
    if (!m.open(ctx.path("MRAK.I")) || m.count(n) != DrawingReader::kOk || n == 0) return false;
    m.close();
    if (!f.trpovt.open(ctx.path("TRPOVT.DAT"))) return false;
    std::string line;
    if (!f.trpovt.read_line(line)) return false;
    for (int i = 0; i < 6; ++i)
      if (!field_f(line, i * 8, 8, 2, ctx.rtprm.p[static_cast<std::size_t>(i)])) return false;
    FailedConn c;
    // A count of 1 is refused as well, which covers the closing record.
    if (!read_failed(c) || (c.net == 0 && c.pair == 0) || c.count == 1) return false;
    set_current(c);
    return true;
  }

  // Ends the trace list with -1 and splits the layers. It must run once per pass, as layer_shares
  // adds up over the run and decides the exit status.
  void end_burda() {
    must(f.burda.line(psys::fortran_i(-1, 4)), "BURDA.DAT");
    must(f.burda.close(), "BURDA.DAT");
    if (const int shared = laysw(ctx); shared > 0) {
      layer_shares += shared;
      report(" " + std::to_string(shared) + (shared == 1 ? " cell" : " cells") +
             " of the layer drawings " + (shared == 1 ? "holds" : "hold") +
             " traces of two nets (CORBETH.LOG names them).");
    }
  }

  // What an earlier run left is not this run's: a result drawing, layer or
  // failure file that stays would be read beside this run's results (an
  // earlier run's SL3.I as this run's vias, its S0002.I as a layer of it).
  // Every file the run may write goes first; one that cannot go stops it.
  // One look at the folder finds every spelling of every such name: a
  // lookup per name would read the folder once for each of them.
  void remove_earlier_results() {
    static constexpr const char* kNamed[] = {"BAD.I",      "BAD.G",   "MRAK.I",   "MRAK2.I",
                                             "TRPOVT.DAT", "REV.DAT", "BURDA.DAT", "SL?.I"};
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (const std::string& n : psys::list_dir(ctx.dir, "*")) {
      // S0002.I goes, while a name such as SABCD.I stays. The wildcard is tested first, so the
      // name is known to be long enough for the digit check.
      bool earlier = psys::wildcard_match("S????.I", n) && std::all_of(n.begin() + 1, n.begin() + 5, digit);
      for (const char* named : kNamed) earlier = earlier || psys::wildcard_match(named, n);
      if (earlier && !psys::delete_file(ctx.path(n)))
        ctx.stop(n + " of an earlier run cannot be removed; nothing was routed.", 3);
    }
  }

  int run() {
    // A log left by an earlier run would mix with this run's messages.
    psys::delete_file(ctx.log_path);
    // Done before the report is opened, so a stop here shows in the log alone.
    remove_earlier_results();
    if (!f.report.open(ctx.path("SCHET.DAT"))) ctx.stop("SCHET.DAT cannot be created.", 3);
    start.read();
    must(f.burda.open(ctx.path("BURDA.DAT")), "BURDA.DAT");
    RunState& r = ctx.run;
    r = RunState{};
    // Must precede block_task_pins, which takes the pins kept here.
    scan_task(ctx);
    bool more = false;
    for (;;) {
      if (r.pass >= 2) start.read();
      r.fix_time = 0;
      opnbrd(ctx, f);
      opnnet(ctx, f, r.net_to_route);
      if (r.pass >= 2) {
        r.connections = 0;
        r.routed_nets = 0;
        r.failed_conns = 0;
      }
      skip_single_pin_nets();
      if (ctx.pinlst.npin > 3) {
        r.finished_nets = r.routed_nets;
        r.unrouted_nets = r.partly_nets = r.failed_conns = 0;
        ctx.mrkbuf.clear_all();
        ctx.geo.sx = ctx.rtprm(7);
        ctx.geo.sy = ctx.rtprm(8);
        grdbld(ctx, f);
        block_task_pins(ctx);
        r.arrival_dir = 2;
        r.wave_failures = 0;
        r.idx = 5;
        r.tree_flag = 0;
        r.tree_records = 0;
        ctx.search.trbuf.clear_all();
        opage(ctx, f);
        // The span so far is the preparation of the grid. Restarting the clock here leaves the
        // routing alone for the time that rsprep prints.
        end.read();
        eltime(2, start, end);
        start.read();
        r.fix_time = 0;
        route_pass();
      }
      // End of the pass.
      ctx.flush_repeated();
      // Runs before the failure files are closed and examined, so that connections refused here
      // can still get another pass, and before end_burda, whose layer split uses the nets this
      // check kept.
      if (const int shorts = check_shorts(ctx, f); shorts > 0)
        report(" " + std::to_string(shorts) + (shorts == 1 ? " connection shares" : " connections share") +
               " cells with other nets and " + (shorts == 1 ? "is" : "are") +
               " not counted as routed (CORBETH.LOG names them).");
      flmrak(ctx, f);
      must(f.mrak.close(), "MRAK.I");
      endpas(ctx, f);
      // The list this pass worked through is closed before next_pass_ready opens TRPOVT.DAT anew.
      if (r.pass >= 2) f.trpovt.close(true);
      more = next_pass_ready();
      if (!more) break;
      end_burda();
      // Leaves with more still true, which tells the code after the loop that end_burda has
      // already run.
      if (ctx.rtprm.single_pass()) break;
      // Next pass.
      r.pass = to_i16(r.pass + 1, "pass");
      flush_bad(ctx, f);
      must(f.bad.close(), "BAD.I");
      // Both drawings start again with a lone zero count. This has to wait until next_pass_ready
      // has looked at the old MRAK.I, where a zero count would mean no failures.
      for (const char* name : {"MRAK.I", "MRAK2.I"}) {
        DrawingWriter w;
        must(w.open(ctx.path(name)) && w.pair(nullptr, 0) && w.close(), name);
      }
      ctx.search.trbuf.clear_all();
      ctx.mrkbuf.clear_all();
      ctx.mclose_delete();
      must(f.burda.open(ctx.path("BURDA.DAT")), "BURDA.DAT");
      // rsprep measures from start to end, so end must be read first.
      end.read();
      // The first pass had no heading printed ahead of it, so it gets one here. Later headings
      // come from rsprep: going from pass 1 to 2 prints the S0001.I heading, the figures of pass
      // 1, then the S0002.I heading.
      if (r.pass == 2) {
        listed("       ********************************");
        listed("            РЕЗУЛЬТАТЫ     S0001.I");
      }
      rsprep(1);
    }
    if (!more) end_burda();
    // End of the run.
    end.read();
    f.trpovt.close();
    psys::delete_file(ctx.path("REV.DAT"));
    psys::delete_file(ctx.path("BURDA.DAT"));
    if (!f.bad.is_open()) must(f.bad.open(ctx.path("BAD.I")), "BAD.I");
    flush_bad(ctx, f);
    must(f.bad.close(), "BAD.I");
    {
      DrawingReader b;
      std::int16_t n = 0;
      // A BAD.I that cannot be opened or read counts as empty too.
      bool empty = !b.open(ctx.path("BAD.I")) || b.count(n) != DrawingReader::kOk || n == 0;
      b.close(empty);
    }
    rsprep(2);
    report_reach(ctx);
    if (ris2_missing) report(" RIS2.I is missing: the failed connections got no further pass.");
    if (r.pass == 1) psys::delete_file(ctx.path("TRPOVT.DAT"));
    psys::delete_file(ctx.path("MRAK2.I"));
    must(f.report.close(), "SCHET.DAT");
    // A run that laid traces sharing cells with other nets has not routed
    // what it was asked to.
    return ctx.shorts.empty() && layer_shares == 0 ? 0 : 1;
  }

  // After a stop: the scratch files go, the message stays in the report.
  // BAD.I stays only when it holds a failed connection.
  void stopped(const RouterStop& e) {
    if (f.report.is_open()) {
      f.report.line(psys::utf8_to_cp1251(e.what()));
      f.report.close();
    }
    ctx.mclose_delete();
    f.burda.close();
    f.trpovt.close();
    f.task.close();
    f.board.close();
    f.rev.close();
    f.badg.close();
    f.mrak.close();
    f.bad.close();
    for (const char* name : {"BURDA.DAT", "REV.DAT", "MRAK.I", "MRAK2.I", "BAD.G"})
      psys::delete_file(ctx.path(name));
    std::vector<std::vector<PointSlot>> recs;
    // A BAD.I that cannot be read, or has only empty records, counts as holding no failure and is
    // deleted.
    bool failures = read_drawing(ctx.path("BAD.I"), recs) &&
                    std::any_of(recs.begin(), recs.end(), [](const auto& r) { return !r.empty(); });
    if (!failures) psys::delete_file(ctx.path("BAD.I"));
  }
};

} // namespace

std::int64_t elapsed_hundredths(std::int64_t start, std::int64_t end) {
  std::int64_t d = end - start;
  // From 8639900 to 200 the difference is -8639700, and adding a day gives 300, three seconds.
  // Whole days are lost: a span of 24 hours or more comes out short.
  if (d < 0) d += kDay;
  return d;
}

SearchSteps default_search_steps() {
  SearchSteps s;
  s.pick = pickpr;
  s.wave = wavrun;
  s.finish = trfin;
  s.restamp = fixnet;
  return s;
}

void apply_environment(RunOptions& opts) {
  if (const char* w = std::getenv("CORBETH_WINDOW")) {
    int x = 0, y = 0;
    // Both numbers must be present and within 8..32767, or neither is taken: "64x48" sets the
    // window, while "64" and "64x4" leave the options as they were.
    if (std::sscanf(w, "%dx%d", &x, &y) == 2 && x >= 8 && y >= 8 && x <= 32767 && y <= 32767) {
      opts.window_x = x;
      opts.window_y = y;
    }
  }
  if (const char* t = std::getenv("CORBETH_TILES")) {
    // Text that does not start with a number gives 0, which the range check ignores.
    const int n = std::atoi(t);
    if (n >= 1 && n <= 64) opts.resident_tiles = n;
  }
}

// Returns 0 or 1 from run, the stop's own code when a RouterStop ends it, or 4 when a required
// step is not set.
int rtmain(const RunOptions& opts) {
  Runner r(opts);
  if (!opts.steps.pick || !opts.steps.wave || !opts.steps.finish) {
    r.ctx.say("The router was built without its search.");
    return 4;
  }
  install_stop_signals();
  int status = 0;
  try {
    status = r.run();
  } catch (const RouterStop& e) {
    // A stop in mid-pass skips the flush at the end of the pass, so held messages are written
    // here, ahead of the reason for the stop.
    r.ctx.flush_repeated();
    r.ctx.say(e.what());
    r.stopped(e);
    status = e.exit_code;
  }
  restore_stop_signals();
  return status;
}

} // namespace corbeth
