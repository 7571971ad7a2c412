#!/usr/bin/env python3
"""Checks that the graphics library's includes run one way.

The sub-folders of src/pixmoor/device2d must include each other without a cycle, and nothing
in device2d may include the 3D half (scene3d), which builds on device2d's records. Prints the
folder order found and every offending include; exits 1 on any.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"pixmoor/([^"]+)"', re.MULTILINE)


def folder_of(path):
    """'device2d/blit', 'scene3d' or '' (the library's root) for a path below src/pixmoor."""
    parts = pathlib.PurePosixPath(path).parts[:-1]
    if parts and parts[0] == "device2d":
        return "/".join(parts[:2])
    return parts[0] if parts else ""


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src/pixmoor")
    edges = {}  # folder -> {folder: first include that makes the edge}
    for file in sorted(root.rglob("*")):
        if file.suffix not in (".h", ".cpp"):
            continue
        source = folder_of(file.relative_to(root).as_posix())
        for target_path in INCLUDE.findall(file.read_text(encoding="utf-8", errors="replace")):
            target = folder_of(target_path)
            if target != source:
                edges.setdefault(source, {}).setdefault(target, f"{file}: {target_path}")

    faults = []
    for source, targets in edges.items():
        if source.startswith("device2d") and "scene3d" in targets:
            faults.append(f"device2d includes the 3D half: {targets['scene3d']}")

    # Order the device2d folders so that each comes after everything it includes.
    folders = sorted({f for f in edges} | {t for ts in edges.values() for t in ts})
    folders = [f for f in folders if f.startswith("device2d/")]
    order, state = [], {}

    def visit(node, stack):
        state[node] = "open"
        for target in sorted(edges.get(node, {})):
            if target not in folders:
                continue
            if state.get(target) == "open":
                cycle = stack[stack.index(target):] + [target]
                links = [edges[a][b] for a, b in zip(cycle, cycle[1:])]
                faults.append("include cycle " + " -> ".join(cycle) + "\n    " + "\n    ".join(links))
            elif target not in state:
                visit(target, stack + [target])
        state[node] = "done"
        order.append(node)

    for folder in folders:
        if folder not in state:
            visit(folder, [folder])

    print("device2d folders, lowest first:", ", ".join(f.split("/", 1)[1] for f in order))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
