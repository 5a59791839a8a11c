#!/usr/bin/env bash
# The page and the native game compute the same bits only while every file of the simulation is
# compiled without fused multiply-adds or fast-math, and the maths goes through engine/maths:
# this build's compile commands, the physics library's (built by tools/deps/bullet) and the
# libraries' calls are held to that.
set -euo pipefail
BIN=$1
BUILD=$(cd "$(dirname "$BIN")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$BUILD/compile_commands.json" ] || fail "no compile_commands.json in $BUILD"
PREFIX=$(cat "$BUILD/bullet-prefix.txt")
[ -f "$PREFIX/compile_commands.json" ] || fail "no compile commands of the physics library in $PREFIX"
python3 - "$BUILD/compile_commands.json" "$PREFIX/compile_commands.json" <<'PY'
import json, shlex, sys
bad = []
for path in sys.argv[1:]:
    entries = json.load(open(path))
    assert entries, f"{path}: no compile commands"
    for e in entries:
        args = e.get("arguments") or shlex.split(e["command"])
        contract = [a for a in args if a.startswith("-ffp-contract=")]
        fast = [a for a in args if a in ("-ffast-math", "-Ofast", "-funsafe-math-optimizations", "-fassociative-math",
                                         "-freciprocal-math", "-ffinite-math-only", "-fno-signed-zeros")]
        if not contract or contract[-1] != "-ffp-contract=off" or fast:
            bad.append(f"{e['file']}: {' '.join(contract + fast) or 'no -ffp-contract=off'}")
    print(f"{path}: {len(entries)} compile commands, each with -ffp-contract=off last and no fast-math")
if bad:
    sys.exit("FAIL: compiled otherwise:\n  " + "\n  ".join(bad[:20]))
PY
# The game's maths calls no C library function of its own kind, and the physics library's objects
# the game links call none of the float ones but through it (btConeTwistConstraint, a joint the
# game has none of, keeps its double calls and is never linked).
LIBM='^(sin|cos|tan|asin|acos|atan|atan2|exp|exp2|log|log2|log10|pow|hypot|sinh|cosh|tanh|expm1|log1p|cbrt|sincos)(f|l)?$'
calls=$(nm -u "$BUILD/libengine_maths.a" | awk '{print $2}' | grep -E "$LIBM" || true)
[ -z "$calls" ] || fail "engine/maths calls the C library: $calls"
for lib in LinearMath BulletCollision BulletDynamics; do
  calls=$(nm -A -u "$PREFIX/lib/lib$lib.a" | grep -v 'btConeTwistConstraint' | awk '{print $NF}' | grep -E "$LIBM" | sort -u || true)
  [ -z "$calls" ] || fail "lib$lib.a calls the C library's maths: $calls"
done
ours=$(nm -u "$PREFIX/lib/libBulletDynamics.a" "$PREFIX/lib/libLinearMath.a" "$PREFIX/lib/libBulletCollision.a" | grep -c ' buzzcut_' || true)
[ "$ours" -gt 0 ] || fail "the physics library does not call the game's maths (an unpatched build?)"
echo "ok: the maths library and the physics library call no C library maths ($ours calls into engine/maths)"
