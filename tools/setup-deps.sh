#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when one is missing, so that
# ./play and ./test work on a fresh Debian 12 machine and cost nothing afterwards.
set -euo pipefail
PKGS=(cmake ninja-build g++ pkg-config
      libsdl2-dev libepoxy-dev libglm-dev nlohmann-json3-dev
      libssl-dev libstb-dev libfontconfig-dev fonts-dejavu-core libcli11-dev
      libgtest-dev libgmock-dev libbenchmark-dev
      dpkg-dev debian-archive-keyring python3  # the physics library from its Debian source (tools/deps/bullet)
      xvfb xdotool)  # a real X server for the window test that hides and shows the window
[ "${WITH_CGAL:-0}" = 1 ] && PKGS+=(libcgal-dev)
# Fuzzing only (tools/fuzz): clang with libFuzzer and the sanitizer runtimes.
[ "${WITH_FUZZ:-0}" = 1 ] && PKGS+=(clang libclang-rt-14-dev)
# The balance lab draws its plots with matplotlib (tools/balance asks for it).
[ "${WITH_PLOTS:-0}" = 1 ] && PKGS+=(python3 python3-matplotlib)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq </dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null >/dev/null
