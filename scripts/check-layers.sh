#!/usr/bin/env bash
# Fails when an #include in src/ or app/ points up the layer order, when two folders include each
# other, or when shipping code includes a test helper or a file that does not exist.
#
#   scripts/check-layers.sh            # from anywhere inside the checkout
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 - "$@" <<'PY'
import os
import re
import sys

# Each folder of src/ belongs to one layer; a layer may include itself and the layers named here,
# nothing else. The game's folders are one layer: one library, reached through its GameManager.
LAYERS = {
    "platform/core": [],
    "platform/json": ["platform/core"],
    "platform/tween": ["platform/core"],
    "platform/physics": ["platform/core"],
    "platform/render": ["platform/core"],
    "platform/ui": ["platform/core", "platform/render", "platform/tween"],
    "platform/audio": ["platform/core", "platform/json"],
    "platform/animation": ["platform/core", "platform/json", "platform/audio"],
    "platform/http": ["platform/core"],
    "platform/device": ["platform/core", "platform/json", "platform/http"],
    "platform/draw": ["platform/core", "platform/render", "platform/ui"],
    "platform/gl": ["platform/core", "platform/render", "platform/ui", "platform/draw"],
    "platform/desktop": ["platform/core", "platform/render", "platform/ui", "platform/draw",
                         "platform/gl", "platform/device", "platform/audio"],
    "platform/openal": ["platform/core", "platform/audio"],
    "platform/web": ["platform/core", "platform/json", "platform/http", "platform/device",
                     "platform/draw"],
    "kits/basekit": ["platform"],
    "kits/eventkit": ["kits/basekit", "platform"],
    "template": ["kits/eventkit", "kits/basekit", "platform"],
    "game": ["template", "kits/eventkit", "kits/basekit", "platform"],
    "app": ["game", "template", "kits/eventkit", "kits/basekit", "platform", "platform/draw",
            "platform/gl", "platform/desktop", "platform/openal", "platform/web"],
}
# Folders of src/ that belong to a layer under another name.
ALIASES = {"player": "game", "enemies": "game", "level": "game", "ambiance": "game", "ui": "game"}
# "platform" in a list above stands for every engine folder but the front end's.
# The drawing and desktop folders are not part of it: only the composition root reaches them.
FRONT_END = {"platform/draw", "platform/gl", "platform/desktop", "platform/openal", "platform/web"}
ENGINE = [name for name in LAYERS if name.startswith("platform/") and name not in FRONT_END]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    """The layer of a path relative to src/ ("kits/basekit/devices/X.h" -> "kits/basekit")."""
    parts = path.split("/")
    for depth in (2, 1):
        key = "/".join(parts[:depth])
        if key in LAYERS:
            return key
    return ALIASES.get(parts[0])


def allowed(layer):
    names = set()
    for name in LAYERS[layer]:
        names.update(ENGINE if name == "platform" else [name])
    return names | {layer}


def check_table():
    """The table itself must be a strict order: no layer reaches itself through others."""
    def reach(layer, seen):
        for below in allowed(layer) - {layer}:
            if below == start:
                return True
            if below not in seen:
                seen.add(below)
                if reach(below, seen):
                    return True
        return False

    faults = []
    for start in LAYERS:
        if reach(start, set()):
            faults.append(f"layer table: {start} reaches itself")
    return faults


def sources():
    for top in ("src", "app"):
        for root, _, files in os.walk(top):
            for name in sorted(files):
                if name.endswith((".h", ".cpp")):
                    yield os.path.join(root, name)


def node(folder):
    return "game" if layer_of(folder + "/x") == "game" else folder


def cycles(edges):
    """One loop of folders per strongly connected group of more than one folder."""
    graph = {}
    for a, targets in edges.items():
        for b, where in targets.items():
            if node(a) != node(b):
                graph.setdefault(node(a), {}).setdefault(node(b), where)
    edges.clear()
    edges.update(graph)
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, {})):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(set(group))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    loops = []
    for group in groups:
        # Walk from the smallest member inside the group until a folder repeats.
        path, at = [], min(group)
        while at not in path:
            path.append(at)
            at = min(w for w in graph[at] if w in group)
        loops.append(path[path.index(at):])
    return loops


def main():
    faults = check_table()
    folder_edges = {}
    for file in sources():
        rel = os.path.relpath(file, "src") if file.startswith("src/") else None
        layer = layer_of(rel) if rel else "app"
        if layer is None:
            faults.append(f"{file}: folder belongs to no layer (add it to scripts/check-layers.sh)")
            continue
        folder = os.path.dirname(rel) if rel else "app"
        with open(file, encoding="utf-8") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                where = f"{file}:{number}: \"{target}\""
                if target.startswith("support/"):
                    faults.append(f"{where}: shipping code includes a test helper")
                    continue
                if "/" not in target:
                    continue  # beside the file (bench and app keep a few)
                if not os.path.isfile(os.path.join("src", target)):
                    faults.append(f"{where}: no such file under src/")
                    continue
                to_layer = layer_of(target)
                if to_layer is None:
                    faults.append(f"{where}: folder belongs to no layer")
                elif to_layer not in allowed(layer):
                    faults.append(f"{where}: {layer} may not include {to_layer}")
                to_folder = os.path.dirname(target)
                if to_folder != folder:
                    folder_edges.setdefault(folder, {})
                    folder_edges[folder].setdefault(to_folder, where)

    # Folders that reach each other through includes (two that include each other, or a longer
    # loop). The game's folders count as one, being one layer by the table above.
    for loop in cycles(folder_edges):
        faults.append("folders include each other: " + " -> ".join(loop + [loop[0]]) + " (" +
                      "; ".join(folder_edges[a][b] for a, b in zip(loop, loop[1:] + loop[:1])) +
                      ")")

    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"check-layers: {len(faults)} fault(s)", file=sys.stderr)
        return 1
    print("check-layers: every include points down the layers")
    return 0


sys.exit(main())
PY
