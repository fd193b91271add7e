#!/usr/bin/env python3
"""Fails when the files of a folder include each other in a cycle, other than the allowed pairs.

A file's module is its name without extension (blit.h and blit.cpp are "blit"). Usage:
include_cycles.py FOLDER [A:B ...], where each A:B is a pair allowed to include each other.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def include_graph(folder):
    modules = {p.stem for p in folder.iterdir() if p.suffix in (".h", ".cpp")}
    graph = {m: set() for m in modules}
    for path in folder.iterdir():
        if path.suffix not in (".h", ".cpp"):
            continue
        for name in INCLUDE.findall(path.read_text()):
            target = pathlib.PurePath(name).stem
            if target in modules and target != path.stem:
                graph[path.stem].add(target)
    return graph


def cycles(graph):
    """The strongly connected components of more than one module (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = set()
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.add(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(component)

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def main():
    folder = pathlib.Path(sys.argv[1])
    allowed = [set(pair.split(":")) for pair in sys.argv[2:]]
    bad = [c for c in cycles(include_graph(folder)) if c not in allowed]
    for component in bad:
        print(f"{folder.name}/: include cycle among {', '.join(sorted(component))}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
