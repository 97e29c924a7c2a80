#!/usr/bin/env python3
"""Whole runs of two Corbeth builds on the bench boards, side by side.

    ab_runs.py TOOLS NEW OLD [--reps N] [--copies K] [--modes 1,2,0]
               [--grids 100x100x20,...] [--cpu C]

--cpu C keeps every run on CPU C.

TOOLS is the folder of routeauthor (build/start). Each board (make_board of
run_bench.py, seeds 1-8 per mode as run_bench.py numbers them) is routed by
both builds in turn, the order swapped every repetition, and each build runs
from K copies of its file in rotation: on a virtual machine the same bytes in
another file were measured up to 2 % apart, which is as large as what is
being looked for. "same" says whether every output file of the two runs is
identical (the log apart, the report without its time lines).

Prints, per board: the mean CPU (user + system, as the kernel accounts the
process) of a whole run of each build, the new over the old, and the median
and range of that ratio over the repetitions. Run by hand on a quiet
machine, never as a test.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_bench as rb  # noqa: E402


def cpu_of(folder, program):
    """CPU seconds (user + system) of one run of program in folder. The
    child is started by vfork, so none of this script's pages are counted."""
    p = subprocess.Popen([program], cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, ru = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    return ru.ru_utime + ru.ru_stime


def main():
    args = sys.argv[1:]
    if len(args) < 3:
        sys.exit(__doc__)
    tools, new, old = (os.path.abspath(a) for a in args[:3])
    opts = {"--reps": "5", "--copies": "3", "--modes": "1,2,0",
            "--grids": "100x100x20,400x300x150,800x620x400,1500x1000x280", "--cpu": None}
    rest = args[3:]
    for i in range(0, len(rest), 2):
        if rest[i] not in opts or i + 1 >= len(rest):
            sys.exit(__doc__)
        opts[rest[i]] = rest[i + 1]
    reps, copies = int(opts["--reps"]), int(opts["--copies"])
    grids = [tuple(int(v) for v in g.split("x")) for g in opts["--grids"].split(",")]
    if opts["--cpu"] is not None:
        os.sched_setaffinity(0, {int(opts["--cpu"])})  # the runs inherit it
    work = tempfile.mkdtemp(prefix="corbeth-ab-")
    try:
        builds = {}
        for name, path in (("new", new), ("old", old)):
            builds[name] = []
            for k in range(copies):
                d = os.path.join(work, "%s-%d" % (name, k))
                os.makedirs(d)
                shutil.copy(path, os.path.join(d, "corbeth"))
                builds[name].append(os.path.join(d, "corbeth"))
        print("| mode | cells | obstacles | new s | old s | new over old | median [range] | same |")
        print("|---|---|---|---|---|---|---|---|")
        for mode in (int(m) for m in opts["--modes"].split(",")):
            seed = 0
            for nx, ny, nets in grids:
                for density in (0.0, 0.2):
                    seed += 1
                    desc, real = rb.make_board(nx, ny, density, nets, True, mode, seed)
                    board = os.path.join(work, "board")
                    os.makedirs(board)
                    with open(os.path.join(board, "board.txt"), "w") as f:
                        f.write(desc)
                    subprocess.run([os.path.join(tools, "routeauthor"), "board.txt", "."], cwd=board, check=True,
                                   capture_output=True)
                    outs = {}
                    for name in ("new", "old"):
                        run = rb.fresh_copy(board)
                        subprocess.run([builds[name][0]], cwd=run, capture_output=True)
                        outs[name] = rb.outputs(run, False)
                        shutil.rmtree(run)
                    same = outs["new"] == outs["old"]
                    cpu = {"new": [], "old": []}
                    for r in range(reps):
                        order = ("new", "old") if r % 2 == 0 else ("old", "new")
                        row = {"new": [], "old": []}
                        for k in range(copies):
                            for name in order:
                                run = rb.fresh_copy(board)
                                row[name].append(cpu_of(run, builds[name][(k + r) % copies]))
                                shutil.rmtree(run)
                        for name in row:
                            cpu[name].append(statistics.mean(row[name]))
                    ratios = sorted(a / b for a, b in zip(cpu["new"], cpu["old"]))
                    mn, mo = statistics.mean(cpu["new"]), statistics.mean(cpu["old"])
                    print("| %d | %dx%d | %.0f %% | %.4g | %.4g | %.3f | %.3f [%.3f-%.3f] | %s |" % (
                        mode, nx, ny, real * 100, mn, mo, mn / mo, statistics.median(ratios), ratios[0], ratios[-1],
                        "yes" if same else "NO"), flush=True)
                    shutil.rmtree(board)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
