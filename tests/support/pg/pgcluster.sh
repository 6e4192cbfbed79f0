#!/usr/bin/env bash
# pgcluster.sh start|stop STATE_DIR
# Starts (or stops) a private PostgreSQL 15 cluster for the test suite or a
# benchmark. Each run has a folder of its own, STATE_DIR/run-OWNER, where
# OWNER is the process that runs this script (ctest, or the benchmark), or
# $PGCLUSTER_OWNER when set: two runs at once on one STATE_DIR never stop
# each other's cluster. "start" writes the run's server.env (PG_HOST,
# PG_PORT, PG_USER) and copies it to STATE_DIR/server.env; "stop" stops the
# run's cluster, removes its folder, and clears up runs whose owner is gone.
# PostgreSQL refuses to run as root, so as root the cluster belongs to the
# postgres user.
set -euo pipefail
cmd="${1:-}"
state="${2:-}"
[ -n "$cmd" ] && [ -n "$state" ] || { echo "usage: pgcluster.sh start|stop STATE_DIR" >&2; exit 2; }

bindir="${PG_BINDIR:-/usr/lib/postgresql/15/bin}"
owner="${PGCLUSTER_OWNER:-$PPID}"
run="$state/run-$owner"

as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

free_port() {
  python3 - <<'PY' 2>/dev/null || echo $(( 20000 + RANDOM % 20000 ))
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()
PY
}

# Stops the cluster of one run folder and removes the folder.
stop_run() {
  local folder="$1"
  if [ -f "$folder/data/postmaster.pid" ]; then
    as_owner "$bindir/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$folder"
}

# Runs whose owner process has ended (a run that crashed) are stopped.
clear_abandoned_runs() {
  local folder pid
  for folder in "$state"/run-*; do
    [ -d "$folder" ] || continue
    pid="${folder##*/run-}"
    case "$pid" in ''|*[!0-9]*) continue ;; esac
    if [ "$folder" != "$run" ] && ! kill -0 "$pid" 2>/dev/null; then
      stop_run "$folder"
    fi
  done
}

# STATE_DIR/server.env names a live run when there is one.
update_shared_env() {
  local folder
  if [ -f "$state/server.env" ]; then
    for folder in "$state"/run-*; do
      if [ -f "$folder/server.env" ] && cmp -s "$folder/server.env" "$state/server.env"; then
        return 0
      fi
    done
    rm -f "$state/server.env"
  fi
  for folder in "$state"/run-*; do
    if [ -f "$folder/server.env" ]; then
      cp "$folder/server.env" "$state/server.env.tmp" && mv "$state/server.env.tmp" "$state/server.env"
      return 0
    fi
  done
}

case "$cmd" in
  start)
    if [ ! -x "$bindir/initdb" ]; then
      echo "PostgreSQL 15 is not installed ($bindir/initdb missing): run scripts/setup" >&2
      exit 1
    fi
    mkdir -p "$state"
    chmod 0755 "$state"
    clear_abandoned_runs
    stop_run "$run"
    data="$run/data"
    mkdir -p "$data"
    chmod 0755 "$run"
    if [ "$(id -u)" = 0 ]; then chown postgres: "$data"; fi
    chmod 0700 "$data"
    as_owner "$bindir/initdb" -D "$data" -A trust -U postgres -E UTF8 --no-locale >"$run/initdb.log" 2>&1 \
      || { cat "$run/initdb.log" >&2; exit 1; }
    # A port can be taken between choosing and binding it: try a few.
    for attempt in 1 2 3 4 5; do
      port="$(free_port)"
      if as_owner "$bindir/pg_ctl" -D "$data" -l "$data/server.log" \
           -o "-p $port -k $data -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
           -w -t 60 start >/dev/null 2>&1; then
        printf 'PG_HOST=127.0.0.1\nPG_PORT=%s\nPG_USER=postgres\n' "$port" >"$run/server.env.tmp"
        mv "$run/server.env.tmp" "$run/server.env"
        cp "$run/server.env" "$state/server.env.tmp" && mv "$state/server.env.tmp" "$state/server.env"
        echo "PostgreSQL test cluster on 127.0.0.1:$port ($run)"
        exit 0
      fi
    done
    cat "$data/server.log" >&2 || true
    exit 1
    ;;
  stop)
    stop_run "$run"
    if [ -d "$state" ]; then
      clear_abandoned_runs
      update_shared_env
      rmdir "$state" 2>/dev/null || true
    fi
    ;;
  *) echo "usage: pgcluster.sh start|stop STATE_DIR" >&2; exit 2 ;;
esac
