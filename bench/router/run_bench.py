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

Targets, as ratios of one run: CPU per attempt at most 1.5 x the limited A*
on boards of 400 x 300 cells and up; the 4-tile grid with the classic window
at most 1.3 x the same run in one tile; outputs identical to the literal list.

usage: run_bench.py START_DIR [--quick] [--mode M] [--seeds N] [--before CORBETH]
                    [--grids WxHxNETS,...] [--densities D,...] [--no-reference] [--no-single]
  START_DIR holds corbeth, corbeth_literal, routeauthor, routecheck,
  router_baselines and router_measure (the build's start folder; the bench
  programs are looked up beside this script too). --before names another
  corbeth binary to time on the same boards (for before/after tables).
  --no-reference skips the literal list (and --before) where they would take
  long: the outputs column then shows "-". --no-single skips the paging run
  with the single window of old.
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile


def find_tool(start, name):
    for d in (start, os.path.dirname(os.path.abspath(__file__))):
        p = os.path.join(d, name)
        if os.path.isfile(p) and os.access(p, os.X_OK):
            return p
    sys.exit("cannot find %s" % name)


def measure(tools, folder, program, env=None):
    """(status, cpu seconds, peak KiB) of program run alone in folder."""
    out = subprocess.run([tools["router_measure"], folder, program], capture_output=True, text=True,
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


def outputs(folder):
    out = {}
    for name in sorted(os.listdir(folder)):
        if name in ("board.txt", "corbeth_diag.log"):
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


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    start = os.path.abspath(args[0])
    quick = "--quick" in args
    mode = int(args[args.index("--mode") + 1]) if "--mode" in args else 2
    seeds = int(args[args.index("--seeds") + 1]) if "--seeds" in args else 1
    before = os.path.abspath(args[args.index("--before") + 1]) if "--before" in args else None
    tools = {n: find_tool(start, n) for n in ("corbeth", "corbeth_literal", "routeauthor", "routecheck",
                                              "router_baselines", "router_measure")}
    grids = [(100, 100, 20), (400, 300, 150), (800, 620, 400), (1500, 1000, 3000)]
    densities = [0.0, 0.2]
    if quick:
        grids, densities = grids[:2], [0.2]
    if "--grids" in args:
        grids = [tuple(int(v) for v in g.split("x")) for g in args[args.index("--grids") + 1].split(",")]
    if "--densities" in args:
        densities = [float(v) for v in args[args.index("--densities") + 1].split(",")]
    reference = "--no-reference" not in args
    print("mode %d" % mode)
    head = ("%-10s %4s %5s %5s %-17s %4s %6s %7s %7s %7s %6s %7s %7s %6s %4s %7s" %
            ("cells", "dens", "nets", "tries", "per pass %", "viol", "len/lb", "cpu s", "us/try", "A*us/t",
             "r/A*", "lit s", "lit/r", "MiB", "same", "before"))
    print(head)
    print("-" * len(head))
    paging = []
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
                    status, cpu, peak = measure(tools, base, tools["corbeth"])
                    lstatus, lcpu, same = 0, 0.0, None
                    if reference:
                        lit = fresh_copy(base)
                        lstatus, lcpu, _ = measure(tools, lit, tools["corbeth_literal"])
                        same = outputs(base) == outputs(lit)
                        shutil.rmtree(lit, ignore_errors=True)
                    bcpu = None
                    if before and reference:
                        b = fresh_copy(base)
                        _, bcpu, _ = measure(tools, b, before)
                        shutil.rmtree(b, ignore_errors=True)
                    c = check(tools, base)
                    tries, per_pass = report_figures(base)
                    bl = subprocess.run([tools["router_baselines"], "."], cwd=base, capture_output=True,
                                        text=True).stdout.split()
                    a = dict(p.split("=") for p in bl[1:]) if bl else {}
                    a_try = float(a.get("cpu", 0)) / max(1, int(a.get("attempts", 1))) * 1e6
                    r_try = cpu / max(1, tries) * 1e6
                    print("%-10s %3.0f%% %5d %5d %-17s %4d %6.3f %7.3f %7.1f %7.1f %6.2f %7.3f %7.2f %6.1f %4s %7s%s" % (
                        "%dx%d" % (nx, ny), real * 100, nets, tries,
                        "/".join("%.0f" % p for p in per_pass[:4]) + ("/.." if len(per_pass) > 4 else ""),
                        c["violations"], c["clen"] / max(1e-9, c["tbound"]), cpu, r_try, a_try,
                        r_try / max(1e-9, a_try), lcpu, lcpu / max(1e-9, cpu), peak / 1024.0,
                        "-" if same is None else "yes" if same else "NO", "%.3f" % bcpu if bcpu is not None else "-",
                        "" if status == 0 and lstatus == 0 else "  exit %d/%d" % (status, lstatus)))
                    print("           A*: %s/%s routed, pass 1 %s/%s; Corbeth pass 1 %.1f%%" % (
                        a.get("routed"), a.get("attempts"), a.get("pass1_routed"), a.get("pass1_attempts"),
                        per_pass[0] if per_pass else 0.0))
                    sys.stdout.flush()
                    keep = c["violations"] > 0 or same is False
                    if nx > 800 or ny > 620:
                        env = dict(os.environ, CORBETH_WINDOW="800x620")
                        p1 = fresh_copy(base)
                        _, pcpu, ppeak = measure(tools, p1, tools["corbeth"], env)
                        psame = outputs(p1) == outputs(base)
                        shutil.rmtree(p1, ignore_errors=True)
                        scpu = 0.0
                        if "--no-single" not in args:
                            env1 = dict(env, CORBETH_TILES="1")
                            p2 = fresh_copy(base)
                            _, scpu, _ = measure(tools, p2, tools["corbeth"], env1)
                            shutil.rmtree(p2, ignore_errors=True)
                        paging.append(("%dx%d" % (nx, ny), real, cpu, pcpu, scpu, psame, ppeak))
                finally:
                    if keep:
                        print("    kept for inspection: " + base)
                    else:
                        shutil.rmtree(base, ignore_errors=True)
    if paging:
        print()
        print("%-10s %4s %8s %9s %7s %11s %7s %5s %6s" % ("cells", "dens", "1 tile s", "4 tiles s", "ratio",
                                                        "1 window s", "ratio", "same", "MiB"))
        for (cells, real, one, four, single, same, peak) in paging:
            print("%-10s %3.0f%% %8.3f %9.3f %7.2f %11.3f %7.2f %5s %6.1f" % (
                cells, real * 100, one, four, four / max(1e-9, one), single, single / max(1e-9, one),
                "yes" if same else "NO", peak / 1024.0))
        print("4 tiles: the classic 800 x 620 window with the resident tiles; 1 window: the single window of old.")
    print("tries: connection attempts over all passes; per pass %: routed share of each pass's attempts;")
    print("len/lb: length of the connected nets over the bound of their trees; us/try: CPU per attempt;")
    print("r/A*: Corbeth's CPU per attempt over the limited A*'s; lit: the literal open list; same: its outputs.")


if __name__ == "__main__":
    main()
