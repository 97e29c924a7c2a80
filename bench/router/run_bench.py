#!/usr/bin/env python3
"""Routing benchmark of Corbeth, run by hand (never a test).

Authors boards and tasks with routeauthor (grids of about 100 x 100,
400 x 400, 800 x 620 and 1600 x 1240 cells; obstacle densities 0 to 40 %;
random two-pin and multi-pin nets with spans below and above the cost
ceiling), runs Corbeth on each in a folder of its own, checks the results with
routecheck and runs the baseline routers (Lee breadth-first and A*) on the
same grid and task. Prints one table.

usage: run_bench.py START_DIR [--quick] [--mode M] [--window WxH]
  START_DIR holds corbeth, routeauthor, routecheck and router_baselines
  (the build's start folder; router_baselines is looked up beside this
  script too).
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time


def find_tool(start, name):
    for d in (start, os.path.dirname(os.path.abspath(__file__))):
        p = os.path.join(d, name)
        if os.path.isfile(p) and os.access(p, os.X_OK):
            return p
    sys.exit("cannot find %s" % name)


def run_measured(cmd, cwd, env=None):
    """Runs cmd, returns (exit status, seconds, peak resident KiB)."""
    t0 = time.perf_counter()
    # The console goes nowhere: a full pipe would stall the child while we wait.
    p = subprocess.Popen(cmd, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    sec = time.perf_counter() - t0
    p.returncode = os.waitstatus_to_exitcode(status)
    return os.waitstatus_to_exitcode(status), sec, usage.ru_maxrss


def make_board(nx, ny, density, nets, multi, long_spans, mode, seed):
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
        span = max(4, min(nx, ny) // 3)
        if long_spans and k % 3 == 0:
            span = max(nx, ny)  # beyond the cost ceiling on the large grids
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
    # Obstacles: short straight walls until the density is reached.
    target = int(density * nx * ny)
    placed = 0
    attempts = 0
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


def parse_check(text):
    vals = {}
    for key in ("nets", "connected", "connections", "traces", "failed", "passes", "length", "bound",
                "violations"):
        m = re.search(r"\b%s ([0-9.]+)" % key, text)
        vals[key] = float(m.group(1)) if m else 0.0
    return vals


def parse_baseline(text):
    out = {}
    for line in text.splitlines():
        parts = line.split()
        if not parts:
            continue
        out[parts[0]] = {k: float(v) for k, v in (p.split("=") for p in parts[1:])}
    return out


def first_pass_percent(report):
    m = re.search(r"РАЗВОДКА =\s*([0-9.]+)", report)
    return float(m.group(1)) if m else 0.0


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    start = os.path.abspath(args[0])
    quick = "--quick" in args
    mode = int(args[args.index("--mode") + 1]) if "--mode" in args else 2
    env = dict(os.environ)
    if "--window" in args:
        env["CORBETH_WINDOW"] = args[args.index("--window") + 1]
    corbeth = find_tool(start, "corbeth")
    author = find_tool(start, "routeauthor")
    check = find_tool(start, "routecheck")
    baselines = find_tool(start, "router_baselines")

    grids = [(100, 100, 20), (400, 400, 60), (800, 620, 120), (1600, 1240, 200)]
    densities = [0.0, 0.2, 0.4]
    if quick:
        grids = grids[:2]
        densities = [0.0, 0.2]
    header = ("%-10s %5s %4s %5s %4s %6s %6s %4s %8s %8s %7s %6s %7s %7s %6s %6s %6s %6s" %
              ("cells", "dens", "nets", "conn", "pass", "p1%", "all%", "viol", "length", "bound",
               "time s", "MiB", "lee s", "A* s", "t/lee", "c/lee", "t/A*", "c/A*"))
    print("mode %d, window %s" % (mode, env.get("CORBETH_WINDOW", "default")))
    print(header)
    print("-" * len(header))
    seed = 1
    for (nx, ny, nets) in grids:
        for dens in densities:
            for multi, long_spans in ((False, False), (True, nx >= 1600)):
                seed += 1
                desc, real = make_board(nx, ny, dens, nets, multi, long_spans, mode, seed)
                folder = tempfile.mkdtemp(prefix="corbeth-bench-")
                c = {}
                try:
                    with open(os.path.join(folder, "board.txt"), "w") as f:
                        f.write(desc)
                    subprocess.run([author, "board.txt", "."], cwd=folder, check=True)
                    status, sec, rss = run_measured([corbeth], folder, env)
                    chk = subprocess.run([check, "."], cwd=folder, capture_output=True, text=True)
                    c = parse_check(chk.stdout)
                    with open(os.path.join(folder, "SCHET.DAT"), "rb") as f:
                        report = f.read().decode("cp1251", "replace")
                    p1 = first_pass_percent(report)
                    conn = c["connections"] or 1
                    allp = 100.0 * (conn - c["failed"]) / conn
                    bl = parse_baseline(subprocess.run([baselines, "."], cwd=folder, capture_output=True,
                                                       text=True).stdout)
                    lee, ast = bl.get("lee", {}), bl.get("astar", {})
                    acomp = 100.0 * ast.get("routed", 0) / max(1.0, ast.get("connections", 1))
                    lcomp = 100.0 * lee.get("routed", 0) / max(1.0, lee.get("connections", 1))
                    print("%-10s %4.0f%% %4d %5d %4d %6.1f %6.1f %4d %8.0f %8.0f %7.3f %6.1f %7.3f %7.3f %6.2f %6.2f %6.2f %6.2f%s" % (
                        "%dx%d" % (nx, ny), real * 100, c["nets"], c["connections"], c["passes"], p1, allp,
                        c["violations"], c["length"], c["bound"], sec, rss / 1024.0, lee.get("seconds", 0),
                        ast.get("seconds", 0), sec / max(1e-6, lee.get("seconds", 0)), allp / max(1e-6, lcomp),
                        sec / max(1e-6, ast.get("seconds", 0)), allp / max(1e-6, acomp),
                        "" if status == 0 else "  exit %d" % status))
                    sys.stdout.flush()
                finally:
                    # A run with violations stays for a look.
                    if c.get("violations", 0) > 0:
                        print("    kept for inspection: " + folder)
                    else:
                        shutil.rmtree(folder, ignore_errors=True)
    print("p1%: connections routed in pass 1; all%: after all passes (A* baseline: one pass).")
    print("t/lee, t/A*: Corbeth's whole-run time over the baseline's routing time;")
    print("c/lee, c/A*: Corbeth's completion after all passes over the baseline's.")


if __name__ == "__main__":
    main()
