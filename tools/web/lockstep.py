#!/usr/bin/env python3
# Holds the page's runs against the native runs of the same runs: the state dumps must be the
# same document with the same numbers written the same way (each number is compared as the text
# it was written as, so a last bit of difference shows), and traces, where both have one, the
# same lines. Names the first difference: the path in the dump and both values, or the frame,
# the body or fighter and the value of the trace.
#   lockstep.py WEBDIR NATIVEDIR NAME...
import json
import sys


def load(path):
    with open(path) as f:
        return json.load(f, parse_float=str, parse_int=str, parse_constant=str, object_pairs_hook=lambda p: ("{}", p))


def first_difference(a, b, path="$"):
    """The first place where two parsed dumps differ, as (path, value in a, value in b), or None."""
    if path in ENVIRONMENT:
        return None
    if isinstance(a, tuple) and isinstance(b, tuple):
        ka, kb = [k for k, _ in a[1]], [k for k, _ in b[1]]
        if ka != kb:
            for i, (x, y) in enumerate(zip(ka, kb)):
                if x != y:
                    return (f"{path} (key #{i})", x, y)
            return (f"{path} (keys)", ka[len(kb):] or "(none more)", kb[len(ka):] or "(none more)")
        for (k, va), (_, vb) in zip(a[1], b[1]):
            d = first_difference(va, vb, f"{path}.{k}")
            if d:
                return d
        return None
    if isinstance(a, list) and isinstance(b, list):
        for i, (x, y) in enumerate(zip(a, b)):
            d = first_difference(x, y, f"{path}[{i}]")
            if d:
                return d
        if len(a) != len(b):
            return (f"{path} (length)", len(a), len(b))
        return None
    if type(a) is not type(b) or a != b:
        return (path, short(a), short(b))
    return None


def short(v):
    text = json.dumps(v if not isinstance(v, tuple) else dict(v[1]), default=str) if not isinstance(v, str) else v
    return text if len(text) < 120 else text[:117] + "..."


# Readings of the machine rather than of the simulation, left out of the comparison: none. The
# network's reachability is in the dump, and the page (navigator.onLine) and the native game (the
# machine's interfaces) read it by the same rule, so on one machine they agree.
ENVIRONMENT = set()


TRACE_FIELDS = ["px", "py", "pz", "qx", "qy", "qz", "qw", "vx", "vy", "vz", "wx", "wy", "wz"]


def trace_difference(a_lines, b_lines):
    """The first differing value of two traces: (frame, where, a, b), or None."""
    for la, lb in zip(a_lines, b_lines):
        if la == lb:
            continue
        ta, tb = la.split(), lb.split()
        frame = ta[1] if len(ta) > 1 else "?"
        # Walk the tokens, naming each value: rng, b NAME fields..., y NAME yaw.
        i, where = 0, []
        while i < min(len(ta), len(tb)):
            if ta[i] != tb[i]:
                return frame, describe(ta, i), ta[i], tb[i]
            i += 1
        return frame, "(line length)", len(ta), len(tb)
    if len(a_lines) != len(b_lines):
        return "end", "(frames)", len(a_lines), len(b_lines)
    return None


def describe(tokens, i):
    """What token i of a trace line is: the body or fighter (and its number of that name) and field."""
    j, seen, what = 2, {}, "frame"
    while j < len(tokens):
        t = tokens[j]
        if t == "rng":
            if j + 1 == i:
                return "random generator"
            j += 2
        elif t in ("b", "y"):
            name = tokens[j + 1]
            seen[(t, name)] = seen.get((t, name), 0) + 1
            n = 13 if t == "b" else 1
            if j + 1 < i <= j + 1 + n:
                label = f"body {name} #{seen[(t, name)]}" if t == "b" else f"fighter {name} #{seen[(t, name)]}"
                return f"{label} {TRACE_FIELDS[i - j - 2] if t == 'b' else 'yaw'}"
            if i == j + 1:
                return f"the object at this place ({t})"
            j += 2 + n
        else:
            j += 1
    return what


def hexfloat(tok):
    try:
        import struct
        return f"{tok} = {struct.unpack('>f', bytes.fromhex(tok))[0]!r}"
    except Exception:
        return str(tok)


def main():
    web, native, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    failed = 0
    for name in names:
        a, b = load(f"{web}/{name}.json"), load(f"{native}/{name}.json")
        d = first_difference(a, b)
        msg = ""
        try:
            wt = open(f"{web}/{name}.trace").read().splitlines()
            nt = open(f"{native}/{name}.trace").read().splitlines()
            t = trace_difference(wt, nt)
            if t:
                msg = f"; traces part at frame {t[0]}, {t[1]}: page {hexfloat(t[2])}, native {hexfloat(t[3])}"
        except FileNotFoundError:
            pass
        if d is None and not msg:
            print(f"ok    {name}: the page's dump is the native one, byte for byte in every value")
        else:
            failed += 1
            first = f"first difference at {d[0]}: page {d[1]}, native {d[2]}" if d else "dumps equal"
            print(f"FAIL  {name}: {first}{msg}")
    print(f"{len(names) - failed} of {len(names)} runs identical in the page and natively")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
