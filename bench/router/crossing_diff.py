#!/usr/bin/env python3
"""Where two Corbeth builds may differ: the moves into a crossing of two traces.

    crossing_diff.py TOOLS NEW OLD [--modes 1,2,0] [--grids 100x100x20,...]
                     [--densities 0,0.2] [--seeds-from S]

TOOLS is the folder of routeauthor and routecheck (build/start). Each board
(make_board of run_bench.py, seeds numbered as ab_runs.py numbers them, or
from S on) is routed by both builds with the search diagnostics on. The NEW
build refuses every move into a cell where two traces cross and counts the
refusals per connection ("crossings_refused" in corbeth_diag.log); the OLD
one took those moves. Per board it prints whether every output file is
identical (the log apart, the report without its time lines), the first
connection whose diagnostics line differs, the first connection of the NEW
run that refused such a move, and routecheck's violations of both.
A difference must not come before the first refusal. Run by hand.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_bench as rb  # noqa: E402

REFUSED = re.compile(r" crossings_refused (\d+)$")


def run(board, program, tools):
    d = rb.fresh_copy(board)
    env = dict(os.environ, CORBETH_DIAG="1")
    status = subprocess.run([program], cwd=d, capture_output=True, env=env).returncode
    with open(os.path.join(d, "corbeth_diag.log")) as f:
        diag = [l.rstrip("\r\n") for l in f]
    check = subprocess.run([os.path.join(tools, "routecheck"), "."], cwd=d, capture_output=True, text=True).stdout
    m = re.search(r"violations (\d+)", check)
    out = rb.outputs(d, False)
    shutil.rmtree(d)
    return status, diag, int(m.group(1)) if m else -1, out


def main():
    args = sys.argv[1:]
    if len(args) < 3:
        sys.exit(__doc__)
    tools, new, old = (os.path.abspath(a) for a in args[:3])
    opts = {"--modes": "1,2,0", "--grids": "100x100x20,400x300x150,800x620x400,1500x1000x280",
            "--densities": "0,0.2", "--seeds-from": None}
    rest = args[3:]
    for i in range(0, len(rest), 2):
        if rest[i] not in opts or i + 1 >= len(rest):
            sys.exit(__doc__)
        opts[rest[i]] = rest[i + 1]
    grids = [tuple(int(v) for v in g.split("x")) for g in opts["--grids"].split(",")]
    densities = [float(v) for v in opts["--densities"].split(",")]
    work = tempfile.mkdtemp(prefix="corbeth-cross-")
    print("| mode | cells | nets | obstacles | seed | same files | first differing connection | "
          "first refusal | violations new / old | exit new / old |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    bad = 0
    try:
        for mode in (int(m) for m in opts["--modes"].split(",")):
            seed = int(opts["--seeds-from"]) - 1 if opts["--seeds-from"] else 0
            for nx, ny, nets in grids:
                for density in densities:
                    seed += 1
                    desc, real = rb.make_board(nx, ny, density, nets, True, mode, seed)
                    board = os.path.join(work, "board")
                    os.makedirs(board)
                    with open(os.path.join(board, "board.txt"), "w") as f:
                        f.write(desc)
                    subprocess.run([os.path.join(tools, "routeauthor"), "board.txt", "."], cwd=board, check=True,
                                   capture_output=True)
                    sn, dn, vn, on = run(board, new, tools)
                    so, do, vo, oo = run(board, old, tools)
                    shutil.rmtree(board)
                    refusals = [i for i, l in enumerate(dn) if REFUSED.search(l) and
                                int(REFUSED.search(l).group(1)) > 0]
                    first_ref = refusals[0] if refusals else None
                    plain = [REFUSED.sub("", l) for l in dn]
                    first_diff = next((i for i in range(max(len(plain), len(do)))
                                       if i >= len(plain) or i >= len(do) or plain[i] != do[i]), None)
                    same = on == oo
                    ok = (same or first_ref is not None) and (
                        first_diff is None or (first_ref is not None and first_diff >= first_ref))
                    bad += not ok
                    name = lambda i: "-" if i is None else "conn %d" % (i + 1)  # noqa: E731
                    print("| %d | %dx%d | %d | %.0f %% | %d | %s | %s | %s | %d / %d | %d / %d |%s" % (
                        mode, nx, ny, nets, real * 100, seed, "yes" if same else "no", name(first_diff),
                        name(first_ref), vn, vo, sn, so, "" if ok else " NOT BEFORE A REFUSAL"), flush=True)
    finally:
        shutil.rmtree(work)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
