#!/usr/bin/env python3
"""Routing benchmark of Corbeth, run by hand (never a test).

Authors boards and tasks with routeauthor (grids of about 100 x 100,
400 x 300, 800 x 620 and 1500 x 1000 cells; obstacle densities 0 and 20 %;
two-pin and multi-pin nets), and on each board:
  - runs Corbeth and Corbeth with its reference (literal) open list, under
    router_measure (CPU seconds and peak memory of the router alone), and
    compares every output file of the two byte for byte (the report's time
    lines apart);
  - checks the results with routecheck: violations, and the length of the
    connected nets against the bound of their trees (Steiner or spanning);
  - runs the A* baseline held to Corbeth's limits and layer model
    (router_baselines) and compares CPU per connection attempt;
  - on grids of more than one classic tile, runs Corbeth again with the
    classic 800 x 620 window (with its default resident tiles, and with the
    single window of old) against the same run in one tile.

Every timing is taken --reps times (3 by default), the programs of one board
run in turn within each repetition (new Corbeth, the --before binary, the A*,
again and again), so that a machine shared with other work loads them alike;
the tables give the median with the range [lowest-highest] of the
repetitions, and ratios are taken within a repetition.

Targets: CPU per attempt at most 1.0 x the limited A* on every board size;
the 4-tile grid with the classic window at most 1.3 x the same run in one
tile; outputs identical to the literal list and to the --before binary (the
log CORBETH.LOG apart, whose wording may change).

usage: run_bench.py START_DIR [--quick] [--mode M] [--seeds N] [--before CORBETH] [--reps N]
                    [--grids WxHxNETS,...] [--densities D,...] [--no-reference] [--no-single]
  START_DIR holds corbeth, corbeth_literal, routeauthor, routecheck,
  router_baselines and router_measure (the build's start folder; the bench
  programs are looked up beside this script too). --before names another
  corbeth binary to time on the same boards and to compare outputs with.
  --no-reference skips the literal list where it would take long: the
  outputs column then shows "-". --no-single skips the paging run with the
  single window of old.
"""
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile


def find_tool(start, name):
    for d in (start, os.path.dirname(os.path.abspath(__file__))):
        p = os.path.join(d, name)
        if os.path.isfile(p) and os.access(p, os.X_OK):
            return p
    sys.exit("cannot find %s" % name)


def measure(tools, folder, program, env=None, args=()):
    """(status, cpu seconds, peak KiB) of program run alone in folder."""
    out = subprocess.run([tools["router_measure"], folder, program] + list(args), capture_output=True, text=True,
                         env=env).stdout
    vals = dict(p.split("=") for p in out.split())
    return int(vals["status"]), float(vals["cpu"]), int(vals["peak_kib"])


def make_board(nx, ny, density, nets, multi, mode, seed):
    """Description text of a board of nx x ny cells (step 1)."""
    rnd = random.Random(seed)
    blocked = bytearray(nx * ny)
    pins = set()
    lines = ["board %d %d" % (nx - 1, ny - 1), "mode %d" % mode, "step 1 1", "layers N",
             "costs 0 1 1 5 20"]

    def free(x, y):
        return 0 <= x < nx and 0 <= y < ny and not blocked[y * nx + x]

    def reserve(x, y):
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                if 0 <= x + dx < nx and 0 <= y + dy < ny:
                    blocked[(y + dy) * nx + x + dx] = 2

    net_lines = []
    for k in range(nets):
        count = rnd.choice((3, 4, 5)) if multi and k % 2 else 2
        span = max(4, min(nx, ny) // 6)
        cx, cy = rnd.randrange(2, nx - 2), rnd.randrange(2, ny - 2)
        pts = []
        tries = 0
        while len(pts) < count and tries < 200:
            tries += 1
            x = min(nx - 2, max(1, cx + rnd.randint(-span, span)))
            y = min(ny - 2, max(1, cy + rnd.randint(-span, span)))
            if (x, y) in pins or not free(x, y):
                continue
            pins.add((x, y))
            reserve(x, y)
            pts.append((x, y))
        if len(pts) >= 2:
            net_lines.append("net 0.25 " + " ".join("%d %d" % p for p in pts))
    target = int(density * nx * ny)
    placed = attempts = 0
    while placed < target and attempts < target * 4 + 100:
        attempts += 1
        length = rnd.randint(2, 12)
        horiz = rnd.random() < 0.5
        x, y = rnd.randrange(0, nx), rnd.randrange(0, ny)
        cells = [(x + i, y) if horiz else (x, y + i) for i in range(length)]
        cells = [c for c in cells if free(*c)]
        if len(cells) < 2 or (horiz and cells[-1][0] - cells[0][0] != len(cells) - 1) or (
                not horiz and cells[-1][1] - cells[0][1] != len(cells) - 1):
            continue
        for (a, b) in cells:
            blocked[b * nx + a] = 1
        placed += len(cells)
        (x1, y1), (x2, y2) = cells[0], cells[-1]
        lines.append("line %d %d %d %d" % (x1, y1, x2, y2))
    return "\n".join(lines + net_lines) + "\n", placed / float(nx * ny)


def check(tools, folder):
    text = subprocess.run([tools["routecheck"], "."], cwd=folder, capture_output=True, text=True).stdout
    vals = {}
    for key, pat in (("violations", r"violations (\d+)"), ("clen", r"connected length ([0-9.]+)"),
                     ("tbound", r"tree bound ([0-9.]+)"), ("connections", r"connections (\d+)")):
        m = re.search(pat, text)
        vals[key] = float(m.group(1)) if m else 0.0
    return vals


def report_figures(folder):
    """Attempts over all passes and the completion of each pass, from SCHET.DAT."""
    with open(os.path.join(folder, "SCHET.DAT"), "rb") as f:
        rep = f.read().decode("cp1251", "replace")
    attempts = sum(int(v) for v in re.findall(r"ЧИСЛО ТРАСС\s*=\s*(\d+)", rep))
    passes = [float(v) for v in re.findall(r"РАЗВОДКА =\s*([0-9.]+)", rep)]
    return attempts, passes


def outputs(folder, with_log=True):
    out = {}
    for name in sorted(os.listdir(folder)):
        if name in ("board.txt", "corbeth_diag.log") or (name == "CORBETH.LOG" and not with_log):
            continue
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        if name == "SCHET.DAT":
            mark = "ВРЕМЯ".encode("cp1251")
            data = b"\n".join(l for l in data.split(b"\n") if mark not in l)
        out[name] = data
    return out


def fresh_copy(src):
    d = tempfile.mkdtemp(prefix="corbeth-bench-")
    for name in ("RIS.I", "RIS2.I", "VESKD8.DAT", "gabar", "Sloitr.dat"):
        shutil.copy(os.path.join(src, name), d)
    return d


def med(values):
    """'median [low-high]' of the repetitions."""
    if not values:
        return "-"
    return "%.3g [%.3g-%.3g]" % (statistics.median(values), min(values), max(values))


def figures(path):
    """key=value words of a figures file, {} when missing."""
    try:
        with open(path) as f:
            return dict(p.split("=") for p in f.read().split() if "=" in p)
    except OSError:
        return {}


def astar(tools, folder):
    """The A*'s own figures (cpu: its routing alone) and its whole CPU."""
    out = os.path.join(folder, "astar.txt")
    env = dict(os.environ, ROUTER_BASELINE_OUT=out)
    _, whole, _ = measure(tools, folder, tools["router_baselines"], env, args=["."])
    a = figures(out)
    os.remove(out) if os.path.exists(out) else None
    return a, whole


def corbeth_timed(tools, folder, env=None):
    """(status, whole CPU, peak KiB, attempts, CPU of the attempts, expansions) of one run."""
    out = os.path.join(tempfile.gettempdir(), "corbeth-timed-%d.txt" % os.getpid())
    env = dict(env or os.environ, CORBETH_TIMED_OUT=out)
    status, cpu, peak = measure(tools, folder, tools["corbeth_timed"], env)
    t = figures(out)
    if os.path.exists(out):
        os.remove(out)
    return status, cpu, peak, int(t.get("attempts", 0)), float(t.get("cpu", 0)), int(t.get("expansions", 0)), t


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    start = os.path.abspath(args[0])
    quick = "--quick" in args
    mode = int(args[args.index("--mode") + 1]) if "--mode" in args else 2
    seeds = int(args[args.index("--seeds") + 1]) if "--seeds" in args else 1
    before = os.path.abspath(args[args.index("--before") + 1]) if "--before" in args else None
    tools = {n: find_tool(start, n) for n in ("corbeth", "corbeth_literal", "corbeth_timed", "routeauthor",
                                              "routecheck", "router_baselines", "router_measure")}
    grids = [(100, 100, 20), (400, 300, 150), (800, 620, 400), (1500, 1000, 3000)]
    densities = [0.0, 0.2]
    if quick:
        grids, densities = grids[:2], [0.2]
    if "--grids" in args:
        grids = [tuple(int(v) for v in g.split("x")) for g in args[args.index("--grids") + 1].split(",")]
    if "--densities" in args:
        densities = [float(v) for v in args[args.index("--densities") + 1].split(",")]
    reference = "--no-reference" not in args
    reps = int(args[args.index("--reps") + 1]) if "--reps" in args else 3
    print("mode %d, %d repetitions; medians [lowest-highest]" % (mode, reps))
    if not shutil.which("qrouter"):
        print("qrouter is not installed here: no comparison with it.")
    head = ("%-10s %4s %5s %5s %-15s %4s %6s %-21s %-21s %-21s %-21s %6s %5s %5s %5s" %
            ("cells", "dens", "nets", "tries", "per pass %", "viol", "len/lb", "us/try", "A* us/try", "r/A*",
             "whole r/A*", "MiB", "lit=", "bef=", "lit/r"))
    print(head)
    print("-" * len(head))
    paging = []
    per_size = {}
    befores = []
    seed = 0
    for (nx, ny, nets) in grids:
        for dens in densities:
            for s in range(seeds):
                seed += 1
                desc, real = make_board(nx, ny, dens, nets, True, mode, seed)
                base = tempfile.mkdtemp(prefix="corbeth-bench-")
                keep = False
                try:
                    with open(os.path.join(base, "board.txt"), "w") as f:
                        f.write(desc)
                    subprocess.run([tools["routeauthor"], "board.txt", "."], cwd=base, check=True)
                    r_try, a_try, ratio, whole, b_ratio, peaks, per_exp = [], [], [], [], [], [], []
                    status = bstatus = 0
                    same_before = None
                    tries = 0
                    a = {}
                    for rep in range(reps):
                        run = fresh_copy(base) if rep else base
                        st, cpu, peak, attempts, acpu, expansions, by_result = corbeth_timed(tools, run)
                        status = status or st
                        peaks.append(peak / 1024.0)
                        if rep == 0:
                            tries, per_pass = report_figures(base)
                        else:
                            shutil.rmtree(run, ignore_errors=True)
                        if before:
                            b = fresh_copy(base)
                            bst, bcpu, _ = measure(tools, b, before)
                            bstatus = bstatus or bst
                            if rep == 0:
                                same_before = outputs(b, False) == outputs(base, False)
                            shutil.rmtree(b, ignore_errors=True)
                        a, awhole = astar(tools, base)
                        an = max(1, int(a.get("attempts", 1)))
                        at = float(a.get("cpu", 0)) / an * 1e6
                        rt = acpu / max(1, attempts) * 1e6
                        r_try.append(rt)
                        a_try.append(at)
                        ratio.append(rt / max(1e-9, at))
                        whole.append((cpu / max(1, tries)) / max(1e-12, awhole / an))
                        per_exp.append((acpu / max(1, expansions)) /
                                       max(1e-12, float(a.get("cpu", 0)) / max(1, int(a.get("expanded", 1)))))
                        if before:
                            b_ratio.append((bcpu / max(1, tries)) / max(1e-12, awhole / an))
                    lcpu, same = 0.0, None
                    if reference:
                        lit = fresh_copy(base)
                        _, lcpu, _ = measure(tools, lit, tools["corbeth_literal"])
                        same = outputs(base) == outputs(lit)
                        shutil.rmtree(lit, ignore_errors=True)
                    c = check(tools, base)
                    yes = lambda v: "-" if v is None else "yes" if v else "NO"
                    print("%-10s %3.0f%% %5d %5d %-15s %4d %6.3f %-21s %-21s %-21s %-21s %6.1f %5s %5s %5s%s" % (
                        "%dx%d" % (nx, ny), real * 100, nets, tries,
                        "/".join("%.0f" % p for p in per_pass[:4]) + ("/.." if len(per_pass) > 4 else ""),
                        c["violations"], c["clen"] / max(1e-9, c["tbound"]), med(r_try), med(a_try), med(ratio),
                        med(whole), max(peaks), yes(same), yes(same_before),
                        "%.2f" % (lcpu * 1e6 / max(1, tries) / statistics.median(r_try)) if reference else "-",
                        "" if status == 0 and bstatus == 0 else "  exit %d/%d" % (status, bstatus)))
                    line = ("           A*: %s/%s routed, pass 1 %s/%s; Corbeth pass 1 %.1f%%; expansions per attempt "
                            "%.0f, A* %.0f; CPU per expansion over the A*'s %s") % (
                        a.get("routed"), a.get("attempts"), a.get("pass1_routed"), a.get("pass1_attempts"),
                        per_pass[0] if per_pass else 0.0, expansions / max(1, attempts),
                        int(a.get("expanded", 0)) / max(1, int(a.get("attempts", 1))), med(per_exp))
                    if before:
                        line += "; before: whole r/A* %s" % med(b_ratio)
                    print(line)
                    n = lambda k: int(by_result.get(k, 0))
                    print("           Corbeth's searches: %d met the goal (%.0f expansions each), %d spent the budget "
                          "(%d expansions), %d ran out of front (%.0f each); failed searches hold %.0f%% of the "
                          "expansions" % (n("routed"), n("routed_exp") / max(1, n("routed")), n("budget"),
                                          n("budget_exp"), n("front"), n("front_exp") / max(1, n("front")),
                                          100.0 * (n("budget_exp") + n("front_exp")) / max(1, expansions)))
                    sys.stdout.flush()
                    per_size.setdefault("%dx%d" % (nx, ny), ([], [], []))[0].extend(ratio)
                    per_size["%dx%d" % (nx, ny)][1].extend(whole)
                    per_size["%dx%d" % (nx, ny)][2].extend(per_exp)
                    if before:
                        befores.append(("%dx%d" % (nx, ny), b_ratio))
                    keep = c["violations"] > 0 or same is False or same_before is False
                    if nx > 800 or ny > 620:
                        env = dict(os.environ, CORBETH_WINDOW="800x620")
                        one, four, pr = [], [], []
                        psame = True
                        ppeak = 0
                        for rep in range(reps):
                            p0 = fresh_copy(base)
                            _, cpu1, _ = measure(tools, p0, tools["corbeth"])
                            shutil.rmtree(p0, ignore_errors=True)
                            p1 = fresh_copy(base)
                            _, cpu4, ppeak = measure(tools, p1, tools["corbeth"], env)
                            psame = psame and outputs(p1) == outputs(base)
                            shutil.rmtree(p1, ignore_errors=True)
                            one.append(cpu1)
                            four.append(cpu4)
                            pr.append(cpu4 / max(1e-9, cpu1))
                        scpu = None
                        if "--no-single" not in args:
                            env1 = dict(env, CORBETH_TILES="1")
                            p2 = fresh_copy(base)
                            _, scpu, _ = measure(tools, p2, tools["corbeth"], env1)
                            shutil.rmtree(p2, ignore_errors=True)
                        paging.append(("%dx%d" % (nx, ny), real, one, four, pr, scpu, psame, ppeak))
                finally:
                    if keep:
                        print("    kept for inspection: " + base)
                    else:
                        shutil.rmtree(base, ignore_errors=True)
    print()
    print("CPU per attempt over the limited A*'s, by board size (every board and repetition):")
    print("  %-10s %-21s %-21s %-21s %-21s" % ("cells", "attempts", "per expansion", "whole runs", "whole, before"))
    for size, (rs, ws, es) in per_size.items():
        bs = [v for (sz, r) in befores if sz == size for v in r]
        print("  %-10s %-21s %-21s %-21s %-21s" % (size, med(rs), med(es), med(ws), med(bs)))
    if paging:
        print()
        print("%-10s %4s %-21s %-21s %-21s %11s %5s %6s" % ("cells", "dens", "1 tile s", "4 tiles s", "ratio",
                                                           "1 window s", "same", "MiB"))
        for (cells, real, one, four, pr, single, same, peak) in paging:
            print("%-10s %3.0f%% %-21s %-21s %-21s %11s %5s %6.1f" % (
                cells, real * 100, med(one), med(four), med(pr), "-" if single is None else "%.3f" % single,
                "yes" if same else "NO", peak / 1024.0))
        print("4 tiles: the classic 800 x 620 window with the resident tiles; 1 window: the single window of old.")
    print("tries: connection attempts over all passes; per pass %: routed share of each pass's attempts;")
    print("len/lb: length of the connected nets over the bound of their trees;")
    print("us/try: CPU of Corbeth's attempts (pick, wave, trace-back or failure record, clean-up) per attempt;")
    print("A* us/try: the A*'s routing CPU per attempt; r/A*: their ratio;")
    print("whole r/A*: both whole programs (start, task and board, every pass, result files) per attempt;")
    print("MiB: Corbeth's peak memory;")
    print("lit=, bef=: outputs identical to the literal open list's and to the --before binary's (log apart);")
    print("lit/r: the literal list's CPU over Corbeth's.")


if __name__ == "__main__":
    main()
