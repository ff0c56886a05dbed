#!/usr/bin/env bash
# Checks the installed form of the game.
#   tree BUILD CMAKE: installs into a temporary prefix, moves the whole tree elsewhere and runs
#                     golf and golf-backend from there, away from the build and source trees.
#   deb BUILD CPACK:  builds the Debian package and checks what it holds and declares.
set -euo pipefail
mode=$1 build=$2 tool=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/golf-install.XXXXXX")
backend_pid=
cleanup() {
  if [ -n "$backend_pid" ]; then kill "$backend_pid" 2>/dev/null || true; wait "$backend_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

expect_layout() {  # the three programs, the content data, and none of the content's sources
  local root=$1
  for p in golf golf-backend golf-relay; do [ -x "$root/bin/$p" ] || fail "$root/bin/$p missing"; done
  [ -f "$root/share/golf/backend/title-data.json" ] || fail "title data not installed"
  [ -n "$(find "$root/share/golf/courses" -name '*.json')" ] || fail "no course files installed"
  [ -n "$(find "$root/share/golf/sprites" -name '*.png')" ] || fail "no sprites installed"
  [ -z "$(find "$root/share/golf" -name '*.cpp' -o -name '*.h' -o -name CMakeLists.txt)" ] ||
    fail "sources installed with the content"
}

case $mode in
tree)
  "$tool" --install "$build" --prefix "$work/first" >/dev/null
  mv "$work/first" "$work/moved"
  prefix=$work/moved
  expect_layout "$prefix"
  unset GOLF_CONTENT_DIR
  export XDG_DATA_HOME=$work/data HOME=$work/home
  mkdir -p "$work/elsewhere" "$HOME"
  cd "$work/elsewhere"

  "$prefix/bin/golf" --headless --seconds 1 >"$work/golf.out" 2>"$work/golf.err" ||
    { cat "$work/golf.err" >&2; fail "installed golf --headless --seconds 1 failed"; }
  grep -q "sprites read from $prefix/share/golf" "$work/golf.err" ||
    { cat "$work/golf.err" >&2; fail "golf did not read its content from the installed tree"; }

  "$prefix/bin/golf-backend" --port 0 >"$work/backend.out" 2>"$work/backend.err" &
  backend_pid=$!
  port=
  for _ in $(seq 100); do
    port=$(grep -oE 'listening on [0-9.]+:[0-9]+' "$work/backend.out" 2>/dev/null | grep -oE '[0-9]+$' || true)
    [ -n "$port" ] && break
    kill -0 "$backend_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$port" ] || { cat "$work/backend.err" >&2; fail "installed golf-backend --port 0 did not start"; }
  # It stops at once without its title data, so a running backend has read it from share/golf.
  reply=$(exec 3<>"/dev/tcp/127.0.0.1/$port" &&
          printf 'GET /health HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3 && cat <&3) || true
  [ -n "$reply" ] || fail "installed golf-backend does not answer on port $port"

  # A content folder given by the environment wins over the one beside the program.
  GOLF_CONTENT_DIR=$work/none "$prefix/bin/golf-backend" --port 0 >/dev/null 2>"$work/override.err" &&
    fail "golf-backend started without its title data"
  grep -q "$work/none/backend/title-data.json" "$work/override.err" || fail "GOLF_CONTENT_DIR was not used"
  ;;
deb)
  (cd "$work" && "$tool" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null) ||
    fail "cpack -G DEB failed"
  deb=$(find "$work/out" -maxdepth 1 -name '*.deb' | head -n 1)
  [ -n "$deb" ] || fail "no Debian package made"
  depends=$(dpkg-deb -f "$deb" Depends)
  for lib in libsdl2 libsdl2-ttf libenet libsqlite3 libbullet fonts-dejavu-core; do
    [[ ",$depends" == *[\ ,]"$lib"* ]] || fail "package does not declare $lib (Depends: $depends)"
  done
  dpkg-deb -x "$deb" "$work/root"
  expect_layout "$work/root/usr"
  ;;
*) fail "unknown mode $mode" ;;
esac
echo "ok"
