#!/usr/bin/env python3
"""Prints which folders of src/ include which, and fails on an edge the
layers do not allow.

A folder is a directory under src/ (host/keys, host/memory, host/posix,
host/web and host/windows count as folders of their own beside host; a testing/
subfolder counts with its parent). Each edge is printed with the number of
include lines behind it. An edge whose every include line stands in a test
(a NAME_test.cc file or a testing/ subfolder) is a test-only edge and is
listed apart: tests may reach the in-memory host and the test helpers that
the product itself never includes.

The exit code is 1 when an edge is in neither table below, or when the
folders form a cycle; 0 otherwise.

Usage: tools/include_graph.py [SRC_DIR]
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')

# The layers, bottom up: the host interfaces; the host code beside them (the
# neutral key code, and each host's implementation); the run-time errors;
# the text files and the console; the driver and the assembly; each host's
# entry point. A folder may include those listed for it, and nothing else.
ALLOWED = {
    "host": set(),
    "host/keys": {"host"},
    "host/memory": {"host"},
    "host/posix": {"host", "host/keys"},
    "host/windows": {"host", "host/keys"},
    "host/web": {"host", "host/keys"},
    "errors": {"host"},
    "textfile": {"errors", "host"},
    "console": {"errors", "host", "host/keys"},
    "app": {"console", "errors", "host", "textfile"},
    "entry": {"app", "host", "host/posix", "host/web", "host/windows"},
}

# What tests may include besides: the in-memory host, and the test helpers
# of the layers below them (errors/testing, app/testing).
ALLOWED_IN_TESTS = {
    "host/keys": {"host/memory"},
    "host/posix": {"host/memory"},
    "host/windows": {"host/memory"},
    "host/web": {"host/memory"},
    "errors": {"host/memory"},
    "textfile": {"host/memory"},
    "console": {"host/memory"},
    "app": {"host/memory"},
}


def folder_of(relative: pathlib.PurePosixPath) -> str:
    parts = [p for p in relative.parts[:-1] if p != "testing"]
    if parts and parts[0] == "host" and len(parts) > 1:
        return "/".join(parts[:2])
    return parts[0] if parts else "."


def is_test(relative: pathlib.PurePosixPath) -> bool:
    return relative.name.endswith("_test.cc") or "testing" in relative.parts[:-1]


def read_edges(src: pathlib.Path):
    """{source: {target: [(file, is_test), ...]}} for every include line that
    crosses folders."""
    edges = {}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cc") or not path.is_file():
            continue
        relative = pathlib.PurePosixPath(path.relative_to(src).as_posix())
        source = folder_of(relative)
        for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
            match = INCLUDE.match(line)
            if not match:
                continue
            target = folder_of(pathlib.PurePosixPath(match.group(1)))
            if target != source:
                edges.setdefault(source, {}).setdefault(target, []).append((str(relative), is_test(relative)))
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
    product, test_only, refused = [], [], []
    for source in sorted(edges):
        for target in sorted(edges[source]):
            lines = edges[source][target]
            only_tests = all(test for _, test in lines)
            row = f"{source} -> {target} ({len(lines)})"
            if target in ALLOWED.get(source, set()):
                (test_only if only_tests else product).append(row)
            elif only_tests and target in ALLOWED_IN_TESTS.get(source, set()):
                test_only.append(row)
            else:
                first = next((f for f, test in lines if not test), lines[0][0])
                refused.append(f"{row}: not allowed ({first})")
    print("the program:")
    for row in product:
        print("  " + row)
    print("tests only:")
    for row in test_only:
        print("  " + row)
    failed = bool(refused)
    for row in refused:
        print(row)
    cycle = find_cycle({s: {t: None for t in ts} for s, ts in edges.items()})
    if cycle:
        print("cycle: " + " -> ".join(cycle))
        failed = True
    if not failed:
        print("every edge allowed, no cycle")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
