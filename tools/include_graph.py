#!/usr/bin/env python3
"""Prints which folders of src/ include which, and fails on a cycle.

A folder is a directory under src/ (host/posix, host/memory and
host/windows count as folders of their own beside host; a testing/
subfolder counts with its parent). Each edge is printed with the number
of include lines behind it. The exit code is 1 when the folders form a
cycle or a host implementation includes anything outside src/host's
interfaces and its key code (host/keys), 0 otherwise.

Usage: tools/include_graph.py [SRC_DIR]
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(relative: pathlib.PurePosixPath) -> str:
    parts = [p for p in relative.parts[:-1] if p != "testing"]
    if parts and parts[0] == "host" and len(parts) > 1:
        return "/".join(parts[:2])
    return parts[0] if parts else "."


def read_edges(src: pathlib.Path):
    edges = {}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cc") or not path.is_file():
            continue
        source = folder_of(pathlib.PurePosixPath(path.relative_to(src).as_posix()))
        for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
            match = INCLUDE.match(line)
            if not match:
                continue
            target = folder_of(pathlib.PurePosixPath(match.group(1)))
            if target != source:
                edges.setdefault(source, {}).setdefault(target, []).append(str(path.relative_to(src)))
    return edges


def find_cycle(edges):
    """One cycle as a list of folders, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for target in sorted(edges.get(node, {})):
            if state.get(target) == "open":
                return stack[stack.index(target):] + [target]
            if target not in state:
                found = visit(target)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src")
    edges = read_edges(src)
    for source in sorted(edges):
        for target in sorted(edges[source]):
            print(f"{source} -> {target} ({len(edges[source][target])})")
    failed = False
    cycle = find_cycle(edges)
    if cycle:
        print("cycle: " + " -> ".join(cycle))
        failed = True
    for source in sorted(edges):
        if not source.startswith("host/"):
            continue
        for target in sorted(edges[source]):
            if target not in ("host", "host/keys"):
                print(f"host implementation {source} includes {target}: {edges[source][target][0]}")
                failed = True
    if not failed:
        print("no cycle")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
