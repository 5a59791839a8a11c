#!/usr/bin/env bash
# The real game started on a data directory whose save or preferences is hostile: a FIFO (which
# would block a plain open for ever), a symlink to /dev/zero (endless bytes), a sparse 5 GiB file,
# a document nested 150,000 levels deep, and a save that deciphers to an empty document. Each
# start must end on time with exit 0, say once that the file is unreadable, keep that very file
# aside, replace it with a readable one, and the next start must read it without a word.
set -euo pipefail
BIN=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export BUZZCUT_SAVE_KEK="e2e pass phrase"

# A save file for a document: Base64(AES-128-CBC(int32 LE length ++ document)), key and IV the
# MD5 of the pass phrase; made with openssl, apart from the game's code.
encode_save() {  # document file, save file
  local key n
  key=$(printf '%s' "$BUZZCUT_SAVE_KEK" | openssl md5 -r | cut -d' ' -f1)
  n=$(stat -c %s "$1")
  { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((n & 255)) $(((n >> 8) & 255)) $(((n >> 16) & 255)) $(((n >> 24) & 255)))"
    cat "$1"; } | openssl enc -aes-128-cbc -K "$key" -iv "$key" | base64 -w0 > "$2"
}
python3 -c "print('{\"a\":' + '[' * 150000 + ']' * 150000 + '}')" > "$tmp/deep.json"
: > "$tmp/empty.json"

make_file() {  # kind, path
  case $1 in
    fifo) mkfifo "$2" ;;
    zero) ln -s /dev/zero "$2" ;;
    sparse) truncate -s 5G "$2" ;;
    deep) if [ "${2##*/}" = progress.sav ]; then encode_save "$tmp/deep.json" "$2"; else cp "$tmp/deep.json" "$2"; fi ;;
    empty) encode_save "$tmp/empty.json" "$2" ;;
  esac
}

start() {  # data dir, stderr file; the exit status is checked by the caller
  timeout 60 "$BIN" --headless --frames 10 --data-dir "$1" >/dev/null 2>"$2"
}

runs=0
for name in progress.sav preferences.json; do
  for kind in fifo zero sparse deep empty; do
    [ "$kind" = empty ] && [ "$name" = preferences.json ] && continue
    case=$kind-$name
    d=$tmp/$case
    mkdir "$d"
    make_file "$kind" "$d/$name"
    inode=$(stat -c %i "$d/$name")

    rc=0
    start "$d" "$tmp/err1" || rc=$?
    [ "$rc" -eq 0 ] || fail "$case: the first start exited with $rc: $(head -c 2000 "$tmp/err1")"
    warnings=$(grep -c "unreadable" "$tmp/err1" || true)
    [ "$warnings" -eq 1 ] || fail "$case: $warnings warnings about the unreadable file, not 1: $(head -c 2000 "$tmp/err1")"
    grep -q "$name is unreadable" "$tmp/err1" || fail "$case: the warning does not name $name: $(head -c 2000 "$tmp/err1")"
    copies=("$d/$name".unreadable-*)
    [ ${#copies[@]} -eq 1 ] && [ -e "${copies[0]}" -o -L "${copies[0]}" ] || fail "$case: no single kept-aside copy: $(ls "$d")"
    [ "$(stat -c %i "${copies[0]}")" = "$inode" ] || fail "$case: the kept copy is not the file that was there"
    [ -f "$d/$name" ] && [ ! -L "$d/$name" ] || fail "$case: $name was not replaced by a regular file"
    [ "$(stat -c %s "$d/$name")" -lt 4096 ] || fail "$case: the new $name is $(stat -c %s "$d/$name") bytes"

    rc=0
    start "$d" "$tmp/err2" || rc=$?
    [ "$rc" -eq 0 ] || fail "$case: the next start exited with $rc: $(head -c 2000 "$tmp/err2")"
    ! grep -q "unreadable" "$tmp/err2" || fail "$case: the next start still finds an unreadable file: $(head -c 2000 "$tmp/err2")"
    copies=("$d/$name".unreadable-*)
    [ ${#copies[@]} -eq 1 ] || fail "$case: the next start kept another copy"
    rm -rf "$d"
    runs=$((runs + 1))
  done
done
echo "e2e hostile saves: ok ($runs cases)"
