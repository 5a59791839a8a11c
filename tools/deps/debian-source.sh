# Sourced: fetch_debian_sources DEPS PKG... unpacks the Debian 12 (bookworm) sources of the named
# packages into DEPS/src/PKG-VERSION/ (Debian's patches applied), through a source list and apt
# state of its own in DEPS/apt, so the machine's apt configuration is not touched; a package
# already unpacked there is not fetched again. debian_srcdir DEPS PKG prints its folder.
# Used by the browser build (tools/web/build) and the native build of the physics library
# (tools/deps/bullet), so that both compile the same source.
fetch_debian_sources() {
  local deps=$1; shift
  local apt=$deps/apt
  mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/cache" "$deps/src"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    > "$apt/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=-"
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "Dir::Cache::archives=$apt/archives"
              -o "APT::Sandbox::User=root" -o "Debug::NoLocking=1")
  local pkg need=0
  for pkg in "$@"; do ls -d "$deps/src/$pkg"-*/ >/dev/null 2>&1 || need=1; done
  [ "$need" = 1 ] || return 0
  if [ ! -s "$apt/lists/.updated" ]; then
    echo "reading the Debian source index" >&2
    apt-get "${opts[@]}" update -qq </dev/null
    date > "$apt/lists/.updated"
  fi
  for pkg in "$@"; do
    if ! ls -d "$deps/src/$pkg"-*/ >/dev/null 2>&1; then
      echo "fetching the Debian source of $pkg" >&2
      (cd "$deps/src" && apt-get "${opts[@]}" source --download-only -qq "$pkg" </dev/null &&
       dsc=$(ls "$pkg"_*.dsc | head -1) &&
       dpkg-source --no-check -x "$dsc" >/dev/null)
    fi
  done
}
debian_srcdir() { ls -d "$1/src/$2"-*/ | head -1; }
