# Sourced: the one recipe of the physics library, for the native game and the page alike.
#   build_bullet SRC BUILD PREFIX CMAKE...    (CMAKE: the cmake command, e.g. "cmake" or "emcmake cmake")
# copies Debian's Bullet source SRC, patches its maths to the game's own (btScalar.h's btSin,
# btCos, btTan, btAsin, btAcos, btAtan, btAtan2, btExp, btLog and btPow call engine/maths, through
# the buzzcut_* C names), builds LinearMath, BulletCollision and BulletDynamics with the same
# options in BUILD, and installs the three libraries and the patched headers into PREFIX
# (PREFIX/lib, PREFIX/include/bullet, and PREFIX/compile_commands.json). PREFIX/.bullet then holds bullet_recipe_hash, by which a
# cache made by another recipe is told apart and rebuilt.
BULLET_RECIPE_FILE=${BASH_SOURCE[0]}

# What decides the libraries' bits: this file (the patch, the options) and the source.
bullet_recipe_hash() {
  { cat "$BULLET_RECIPE_FILE"; ls "$1"; } | sha256sum | cut -c1-16
}

bullet_is_current() {  # SRC PREFIX
  [ -f "$2/.bullet" ] && [ "$(cat "$2/.bullet")" = "$(bullet_recipe_hash "$1")" ] &&
    [ -f "$2/lib/libLinearMath.a" ] && [ -f "$2/lib/libBulletCollision.a" ] && [ -f "$2/lib/libBulletDynamics.a" ]
}

build_bullet() {
  local src=$1 build=$2 prefix=$3; shift 3
  local hash
  hash=$(bullet_recipe_hash "$src")
  rm -rf "$build" && mkdir -p "$build"
  cp -a "$src" "$build/src"
  local h=$build/src/src/LinearMath/btScalar.h
  # The float functions (the build is single precision): each C library call becomes ours.
  python3 - "$h" <<'PY'
import re, sys
path = sys.argv[1]
text = open(path).read()
decl = ('extern "C" {\n' + "".join(f"float buzzcut_{f}f(float);\n" for f in ("sin", "cos", "tan", "asin", "acos", "atan", "exp", "log"))
        + "float buzzcut_atan2f(float, float);\nfloat buzzcut_powf(float, float);\n}\n")
calls = {"cosf(x)": "buzzcut_cosf(x)", "sinf(x)": "buzzcut_sinf(x)", "tanf(x)": "buzzcut_tanf(x)", "acosf(x)": "buzzcut_acosf(x)",
         "asinf(x)": "buzzcut_asinf(x)", "atanf(x)": "buzzcut_atanf(x)", "atan2f(x, y)": "buzzcut_atan2f(x, y)",
         "expf(x)": "buzzcut_expf(x)", "logf(x)": "buzzcut_logf(x)", "powf(x, y)": "buzzcut_powf(x, y)"}
count = 0
for a, b in calls.items():
    n = len(re.findall(r"(?<![\w])" + re.escape(a), text))
    if n != 1:
        sys.exit(f"btScalar.h: expected one {a}, found {n}")
    text = re.sub(r"(?<![\w])" + re.escape(a), b, text)
    count += n
# The declarations go before the first function that uses them.
first = text.index("#if defined(BT_USE_DOUBLE_PRECISION) || defined(BT_FORCE_DOUBLE_FUNCTIONS)")
text = text[:first] + "// The game's own maths (engine/maths), the same bits in every build.\n" + decl + text[first:]
open(path, "w").write(text)
print(f"btScalar.h: {count} calls patched", file=sys.stderr)
PY
  # Exactly rounded operations only: no fused multiply-adds, no fast-math, in either compiler.
  "$@" -S "$build/src" -B "$build/b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_CXX_FLAGS="-ffp-contract=off -fno-fast-math" -DCMAKE_C_FLAGS="-ffp-contract=off -fno-fast-math" \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    -DUSE_DOUBLE_PRECISION=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DINSTALL_LIBS=OFF >"$build.log" 2>&1 || { tail -30 "$build.log"; return 1; }
  cmake --build "$build/b" -j "${JOBS:-8}" --target LinearMath BulletCollision BulletDynamics >>"$build.log" 2>&1 \
    || { tail -30 "$build.log"; return 1; }
  rm -rf "$prefix/include/bullet"
  mkdir -p "$prefix/lib" "$prefix/include/bullet"
  find "$build/b" -name 'libLinearMath.a' -o -name 'libBulletCollision.a' -o -name 'libBulletDynamics.a' \
    | xargs -I{} cp {} "$prefix/lib/"
  (cd "$build/src/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
  # How each file was compiled, for the check that the flags stay so (tests/e2e/one_simulation_build.sh).
  cp "$build/b/compile_commands.json" "$prefix/compile_commands.json"
  echo "$hash" > "$prefix/.bullet"
}
