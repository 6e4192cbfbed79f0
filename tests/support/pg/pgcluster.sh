#!/usr/bin/env bash
# pgcluster.sh start|stop STATE_DIR
# Starts (or stops) a private PostgreSQL 15 cluster for the test suite.
# "start" writes STATE_DIR/server.env with PG_HOST and PG_PORT; "stop" stops
# the cluster and removes STATE_DIR. PostgreSQL refuses to run as root, so
# as root the cluster belongs to the postgres user.
set -euo pipefail
cmd="${1:-}"
state="${2:-}"
[ -n "$cmd" ] && [ -n "$state" ] || { echo "usage: pgcluster.sh start|stop STATE_DIR" >&2; exit 2; }

bindir="${PG_BINDIR:-/usr/lib/postgresql/15/bin}"
data="$state/data"

as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

free_port() {
  python3 - <<'PY' 2>/dev/null || echo $(( 20000 + RANDOM % 20000 ))
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()
PY
}

stop_cluster() {
  if [ -f "$data/postmaster.pid" ]; then
    as_owner "$bindir/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$state"
}

case "$cmd" in
  start)
    if [ ! -x "$bindir/initdb" ]; then
      echo "PostgreSQL 15 is not installed ($bindir/initdb missing): run scripts/setup" >&2
      exit 1
    fi
    stop_cluster
    mkdir -p "$state"
    chmod 0755 "$state"
    mkdir -p "$data"
    if [ "$(id -u)" = 0 ]; then chown postgres: "$data"; fi
    chmod 0700 "$data"
    as_owner "$bindir/initdb" -D "$data" -A trust -U postgres -E UTF8 --no-locale >"$state/initdb.log" 2>&1 \
      || { cat "$state/initdb.log" >&2; exit 1; }
    # A port can be taken between choosing and binding it: try a few.
    for attempt in 1 2 3 4 5; do
      port="$(free_port)"
      if as_owner "$bindir/pg_ctl" -D "$data" -l "$data/server.log" \
           -o "-p $port -k $data -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
           -w -t 60 start >/dev/null 2>&1; then
        printf 'PG_HOST=127.0.0.1\nPG_PORT=%s\nPG_USER=postgres\n' "$port" >"$state/server.env.tmp"
        mv "$state/server.env.tmp" "$state/server.env"
        echo "PostgreSQL test cluster on 127.0.0.1:$port"
        exit 0
      fi
    done
    cat "$data/server.log" >&2 || true
    exit 1
    ;;
  stop)
    stop_cluster
    ;;
  *) echo "usage: pgcluster.sh start|stop STATE_DIR" >&2; exit 2 ;;
esac
