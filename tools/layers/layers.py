#!/usr/bin/env python3
"""Lists the include arrows between the editor's folders and flags the ones
that point up the layer order, and the files that include one another in a
circle.  Exit status 1 when either is found, so a test can hold the order.

Usage: layers.py [--list] [editor-folder]   (default: the editor/ beside tools/)
"""
import os
import re
import sys

# Highest first.  Folders of one rank may include one another as long as the
# folders themselves form no circle; an include into a higher rank is upward.
ORDER = [
    {"shell"},
    {"commands"},
    {"interact", "edit", "forms"},
    {"render"},
    {"document"},
    {"exchange"},
    {"state"},
]
RANK = {f: i for i, rank in enumerate(ORDER) for f in rank}
INCLUDE = re.compile(r'^\s*#\s*include\s+"editor/([^/"]+)/([^"]+)"')


def scan(root):
    files = {}
    for folder in sorted(os.listdir(root)):
        d = os.path.join(root, folder)
        if not os.path.isdir(d):
            continue
        for dirpath, _, names in os.walk(d):
            for n in sorted(names):
                if not n.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, n)
                rel = os.path.relpath(path, root)
                deps = []
                with open(path, encoding="utf-8", errors="replace") as f:
                    for line in f:
                        m = INCLUDE.match(line)
                        if m:
                            deps.append(m.group(1) + "/" + m.group(2))
                files[rel] = deps
    return files


def folder_of(rel):
    return rel.split("/", 1)[0]


def unit_of(rel):
    return os.path.splitext(rel)[0]


def circles(files):
    """Strongly connected sets of units (a unit = its .h and .cpp)."""
    graph = {}
    for rel, deps in files.items():
        u = unit_of(rel)
        graph.setdefault(u, set())
        for d in deps:
            v = unit_of(d)
            if v != u:
                graph[u].add(v)
    index, low, on, stack, out = {}, {}, set(), [], []
    counter = [0]

    def strong(v):
        # Iterative Tarjan: the editor's include chains are deep enough to
        # matter for Python's recursion limit in the worst case.
        work = [(v, iter(sorted(graph.get(v, ()))))]
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        while work:
            node, it = work[-1]
            advanced = False
            for w in it:
                if w not in graph:
                    continue
                if w not in index:
                    index[w] = low[w] = counter[0]
                    counter[0] += 1
                    stack.append(w)
                    on.add(w)
                    work.append((w, iter(sorted(graph[w]))))
                    advanced = True
                    break
                if w in on:
                    low[node] = min(low[node], index[w])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                comp = []
                while True:
                    w = stack.pop()
                    on.discard(w)
                    comp.append(w)
                    if w == node:
                        break
                if len(comp) > 1:
                    out.append(sorted(comp))

    for v in sorted(graph):
        if v not in index:
            strong(v)
    return out


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    root = args[0] if args else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "editor")
    files = scan(root)
    arrows = {}
    upward = []
    unknown = set()
    for rel, deps in sorted(files.items()):
        src = folder_of(rel)
        for d in deps:
            dst = folder_of(d)
            if dst == src:
                continue
            arrows[(src, dst)] = arrows.get((src, dst), 0) + 1
            for f in (src, dst):
                if f not in RANK:
                    unknown.add(f)
            if src in RANK and dst in RANK and RANK[dst] < RANK[src]:
                upward.append((rel, d))

    print("include arrows between editor folders (from -> to: includes):")
    for (src, dst), n in sorted(arrows.items(),
                                key=lambda a: (RANK.get(a[0][0], 99),
                                               a[0][0], RANK.get(a[0][1], 99))):
        bad = RANK.get(dst, 99) < RANK.get(src, -1)
        print(f"  {src:9} -> {dst:9} {n:4}{'   UPWARD' if bad else ''}")
    for f in sorted(unknown):
        print(f"folder not in the layer order: {f}")
    print(f"upward includes: {len(upward)}")
    for rel, d in upward:
        print(f"  {rel} includes editor/{d}")
    # A circle inside one folder is that folder's own business; one that
    # crosses folders ties the layers together.
    cs = [c for c in circles(files) if len({folder_of(u) for u in c}) > 1]
    folders = {folder_of(r): [] for r in files}
    for (src, dst) in arrows:
        folders[src].append(dst)
    fc = circles(folders)
    print(f"circles of folders: {len(fc)}")
    for c in fc:
        print("  " + " ".join(c))
    print(f"circles of units across folders: {len(cs)}")
    for c in cs:
        print(f"  {len(c)} units: " + " ".join(c))
    clean = not (upward or cs or fc or unknown)
    print("layers: clean" if clean else "layers: NOT clean")
    # --list only prints: the test that holds the order passes nothing.
    if "--list" in sys.argv:
        return 0
    return 0 if clean else 1


if __name__ == "__main__":
    sys.exit(main())
