#!/usr/bin/env bash
# scripts/screenshots-client.sh OUTDIR [BUILD_DIR]
# Starts the server and the client under a virtual display, logs in as the
# first administrator and saves screenshots of the login box and the main
# window, in English and in Arabic, as PNG files in OUTDIR.
# Needs xvfb-run, xdotool, xwd (scripts/packages.d/client.txt) and gm or convert.
set -euo pipefail
out="${1:?usage: scripts/screenshots-client.sh OUTDIR [BUILD_DIR]}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${2:-$root/build/test}"
client_bin="$build/client/app/PrismaraPrinterClient"
server_bin="${PRISMARA_SERVER_BIN:-$build/server/PrismaraPrinterServer}"
user="${PRISMARA_ADMIN_USER:-Admin}"
password="${PRISMARA_ADMIN_PASSWORD:-123}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

if [ -z "${DISPLAY:-}" ] || [ -z "${PRISMARA_IN_XVFB:-}" ]; then
  export PRISMARA_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1366x768x24" "$0" "$out" "$build"
fi

work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  [ -n "${PRISMARA_KEEP_WORK:-}" ] && echo "work folder: $work" || rm -rf "$work"
}
trap cleanup EXIT

export ASAN_OPTIONS=detect_leaks=0
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
http=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')

mkdir -p "$work/server" "$work/client"
# A fresh SQLite database with the first administrator; the server runs
# headless (no tray, no dialogs) even though a display is there.
printf '[Port]\nTCP=%s\nHTTP=%s\n[Startup]\nCreateDefault=True\n[FirstRun]\nUserName=%s\nPassword=%s\n' \
  "$port" "$http" "$user" "$password" > "$work/server/PrismaraPrinterServer.ini"
PRISMARA_HOME="$work/server" QT_QPA_PLATFORM=offscreen "$server_bin" >"$work/server.out" 2>&1 &
server_pid=$!
ready=""
for _ in $(seq 1 300); do
  grep -q '^Server started' "$work/server.out" 2>/dev/null && { ready=1; break; }
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.2
done
if [ -z "$ready" ]; then
  echo "the server did not start:" >&2
  cat "$work/server.out" >&2
  exit 1
fi

# GraphicsMagick when there, else ImageMagick.
if command -v gm >/dev/null 2>&1; then to_png=(gm convert); else to_png=(convert); fi
# One window at a time: a root capture shows windows with an alpha visual
# (the login box) as black under a bare X server.
shot() { xwd -id "$1" -silent | "${to_png[@]}" xwd:- "png:$out/$2.png"; }

window_of() {  # the first visible window whose name matches $1, waiting for it
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 | grep . && return 0
    sleep 0.2
  done
  return 1
}

click_at() {  # $1 window, $2 $3 offsets inside it
  local x y
  eval "$(xdotool getwindowgeometry --shell "$1")"
  x=$((X + $2)); y=$((Y + $3))
  xdotool mousemove "$x" "$y" click 1
}

run_client() {  # $1 = GUI value (0 English, 1 Arabic), $2 = name suffix
  printf '[Global]\nGUI=%s\n[Connection]\nType=0\nTCP=%s\nHTTP=%s\n' "$1" "$port" "$http" \
    > "$work/client/PrismaraPrinterClient.ini"
  PRISMARA_HOME="$work/client" "$client_bin" >"$work/client-$2.out" 2>&1 &
  local pid=$!
  local login main
  if login=$(window_of "Sec Login|تسجيل الدخول"); then
    sleep 1
    shot "$login" "login-$2"
    # No window manager gives the box the keyboard: click into the fields.
    # The fields sit on the right in Arabic, on the left in English.
    local name_x=240 pass_x=240
    [ "$1" = 1 ] && { name_x=120; pass_x=120; }
    click_at "$login" "$name_x" 72
    xdotool type --delay 30 "$user"
    click_at "$login" "$pass_x" 100
    xdotool type --delay 30 "$password"
    xdotool key Return
  else
    echo "no login box ($2)" >&2
  fi
  sleep 3
  if xdotool search --onlyvisible --name "Sec Login|تسجيل الدخول" >/dev/null 2>&1; then
    echo "the login did not go through ($2)" >&2
  fi
  main=$(xdotool search --onlyvisible --name "Prismara Printer" 2>/dev/null | head -1)
  if [ -n "$main" ]; then
    shot "$main" "main-$2"
    # Open the last side-menu group (Setup List) to show its commands.
    local group_x=60
    [ "$1" = 1 ] && group_x=$(( $(xdotool getwindowgeometry --shell "$main" | sed -n 's/^WIDTH=//p') - 60 ))
    click_at "$main" "$group_x" 273
    sleep 1
    shot "$main" "menu-$2"
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

run_client 0 en
run_client 1 ar
echo "screenshots in $out"
