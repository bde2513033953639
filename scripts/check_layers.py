#!/usr/bin/env python3
"""Lists every #include that runs against the layers, and every knot (a cycle of includes
between units), and every GUI module or widget a model file names, and fails on any that
scripts/layers-allowed.txt does not list.

A unit is a header with its sources: Foo.h, Foo.cpp and the files that split Foo by concern
(FooMorph.cpp). A unit includes another when one of its files includes one of the other's.

Usage: check_layers.py [source root] [allow-list]
"""
import collections
import fnmatch
import os
import re
import sys


def application_files():
    """The names of app/'s application layer, as scripts/app-application.txt lists them."""
    listed = os.path.join(os.path.dirname(os.path.abspath(__file__)), "app-application.txt")
    with open(listed, encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


# The layers, lowest first: a file may include its own layer and those before it. A file takes
# the layer of the first pattern that matches it.
LAYERS = [
    ("app", ["app/*"]),  # services, state and interfaces
    ("midi/params", ["midi/params/*"]),
    ("midi/engine", ["midi/engine/*"]),
    ("midi/sysex", ["midi/sysex/*"]),
    ("midi/patches", ["midi/patches/*"]),
    ("midi/files", ["midi/files/*"]),
    ("midi/db", ["midi/db/*"]),
    # The application object and processor shell own the model; dialogs and the update check are
    # windows (the list is the build's too).
    ("app/application", [f"app/{name}.*" for name in application_files()]),
    ("gui/widgets", ["gui/widgets/*"]),
    ("gui/panels", ["gui/panels/*"]),
    ("gui/perform", ["gui/perform/*"]),
    ("gui/patches", ["gui/patches/*"]),
    ("gui/keyboard", ["gui/keyboard/*"]),
    ("gui/setup", ["gui/setup/*"]),
    ("gui/main", ["gui/main/*"]),  # builds the pages above
    ("derid", ["derid/*"]),
    ("derid/gui", ["derid/gui/*"]),
    ("derid/root", ["derid/DeridApp.*", "derid/DeridAudioProcessor.*"]),  # builds the edition
]
FOLDERS = ("app", "midi", "gui", "derid")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
# The model reaches no widget: its files include no GUI module and name no widget type; the
# control view the GUI installs on the parameters does that for them. Each hit counts as an
# upward include of the module or type ("midi/x.cpp -> juce::Slider").
MODEL = "midi/"
GUI_MODULE = re.compile(r'^\s*#\s*include\s*<(juce_gui_basics|juce_gui_extra)/')
WIDGET = re.compile(r'\bjuce::(Slider|ComboBox|Button|TextButton|ToggleButton|TextEditor|Label|Viewport|'
                    r'ModifierKeys|Desktop|Component::SafePointer)\b|\bdynamic_cast<\s*juce::\w+|'
                    # calls on a parameter's bound control, and calls only a component answers
                    r'(\.|->)control->\w+\(|\bcontrol->(repaint|isVisible|setEnabled|setVisible)\(|'
                    r'\b(getParentComponent|isShowing|getTopLevelComponent)\(')


def layer_of(path):
    """The index in LAYERS of the most specific layer whose pattern matches."""
    best = None
    for index, (_, patterns) in enumerate(LAYERS):
        for pattern in patterns:
            if fnmatch.fnmatchcase(path, pattern) and (best is None or len(pattern) > best[1]):
                best = (index, len(pattern))
    return None if best is None else best[0]


def sources(root):
    out = []
    for top in FOLDERS:
        for folder, _, names in os.walk(os.path.join(root, top)):
            out += [os.path.relpath(os.path.join(folder, n), root).replace(os.sep, "/")
                    for n in names if n.endswith((".h", ".cpp"))]
    return sorted(out)


def includes(root, files):
    """(file, line, included file) for each include of a file of the tree."""
    known = set(files)
    out = []
    for f in files:
        with open(os.path.join(root, f), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                beside = os.path.normpath(os.path.join(os.path.dirname(f), m.group(1))).replace(os.sep, "/")
                target = beside if beside in known else m.group(1)
                if target in known:  # generated headers are no one's
                    out.append((f, number, target))
    return out


def widget_uses(root, files):
    """(file, line, module or widget type) for each GUI module or widget type a model file names;
    comments are not read."""
    out = []
    for f in files:
        if not f.startswith(MODEL):
            continue
        with open(os.path.join(root, f), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                m = GUI_MODULE.match(line)
                if m:
                    out.append((f, number, "<" + m.group(1) + ">"))
                    continue
                code = line.split("//", 1)[0]
                out += [(f, number, w.group(0)) for w in WIDGET.finditer(code)]
    return out


def units(files):
    headers = {f[:-2] for f in files if f.endswith(".h")}
    unit = {}
    for f in files:
        stem = f.rsplit(".", 1)[0]
        if stem not in headers:
            # The longest header of the folder whose name begins the file's: FooMorph.cpp is Foo's.
            folder, name = stem.rsplit("/", 1)
            owners = [h for h in headers if h.rsplit("/", 1)[0] == folder and name.startswith(h.rsplit("/", 1)[1])]
            stem = max(owners, key=len) if owners else stem
        unit[f] = stem
    return unit


def knots(graph):
    """The strongly connected sets of more than one unit, each sorted."""
    index, low, on, stack, out = {}, {}, set(), [], []
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on.add(start)
        while work:
            v, edges = work[-1]
            w = next(edges, None)
            if w is not None:
                if w not in index:
                    index[w] = low[w] = len(index)
                    stack.append(w)
                    on.add(w)
                    work.append((w, iter(sorted(graph[w]))))
                elif w in on:
                    low[v] = min(low[v], index[w])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[v])
            if low[v] == index[v]:
                comp = []
                while True:
                    w = stack.pop()
                    on.discard(w)
                    comp.append(w)
                    if w == v:
                        break
                if len(comp) > 1:
                    out.append(sorted(comp))
    return out


def read_allowed(path):
    """Upward includes as (file, included) and knots as unit sets, each with its line number. A
    knot's units may go on over the indented lines after it."""
    upward, allowed_knots = {}, []
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            entry = line.split("#", 1)[0]
            if not entry.strip():
                continue
            if entry[0].isspace():
                if not allowed_knots:
                    sys.exit(f"{path}:{number}: an indented line goes on with a knot's units")
                units, first = allowed_knots[-1]
                allowed_knots[-1] = (units | set(entry.split()), first)
                continue
            entry = entry.strip()
            if "#" not in line:
                sys.exit(f"{path}:{number}: an entry says why it is there after '#'")
            if entry.startswith("knot:"):
                allowed_knots.append((frozenset(entry[len("knot:"):].split()), number))
            elif "->" in entry:
                left, right = (s.strip() for s in entry.split("->", 1))
                upward[(left, right)] = number
            else:
                sys.exit(f"{path}:{number}: neither 'file -> included' nor 'knot: units'")
    return upward, allowed_knots


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(here)
    allow_path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "layers-allowed.txt")
    allowed_upward, allowed_knots = read_allowed(allow_path)

    files = sources(root)
    unit = units(files)
    graph = collections.defaultdict(set)
    failures, seen_upward = [], set()
    for f, number, target in includes(root, files):
        if unit[f] != unit[target]:
            graph[unit[f]].add(unit[target])
        low, high = layer_of(f), layer_of(target)
        if low is None or high is None or high <= low:
            continue
        seen_upward.add((f, target))
        if (f, target) not in allowed_upward:
            failures.append(f"{f}:{number}: includes {target}, a higher layer "
                            f"({LAYERS[high][0]} above {LAYERS[low][0]})")
    for f, number, target in widget_uses(root, files):
        seen_upward.add((f, target))
        if (f, target) not in allowed_upward:
            failures.append(f"{f}:{number}: names {target}, which only the GUI may reach")
    for u in set(unit.values()):
        graph[u]  # every unit is a node

    seen_knots = set()
    for comp in knots(graph):
        holder = next((k for k, _ in allowed_knots if set(comp) <= k), None)
        if holder is None:
            failures.append(f"knot of {len(comp)} units: {' '.join(comp)}")
            seen_knots.update(k for k, _ in allowed_knots if k & set(comp))  # grown, not gone
        else:
            seen_knots.add(holder)
            if len(comp) < len(holder):
                print(f"a listed knot is smaller now ({len(comp)} units): {' '.join(comp)}")

    for (f, target), number in sorted(allowed_upward.items(), key=lambda e: e[1]):
        if (f, target) not in seen_upward:
            print(f"{allow_path}:{number}: no longer needed: remove ({f} -> {target})")
    for k, number in allowed_knots:
        if k not in seen_knots:
            print(f"{allow_path}:{number}: no longer needed: remove (the knot is gone)")

    for line in failures:
        print(line)
    if failures:
        print(f"{len(failures)} include(s) against the layers; mend them, or list them in {allow_path} "
              "with a line saying why")
        return 1
    print(f"layers hold: {len(files)} files, {len(seen_upward)} listed upward includes, "
          f"{len(seen_knots)} listed knots")
    return 0


if __name__ == "__main__":
    sys.exit(main())
