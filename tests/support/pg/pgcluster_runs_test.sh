#!/usr/bin/env bash
# Two runs of pgcluster.sh on one state folder at once: stopping one leaves
# the other's cluster answering, and a run whose owner has ended is cleared
# up by the next stop.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
script="$here/pgcluster.sh"
bindir="${PG_BINDIR:-/usr/lib/postgresql/15/bin}"
state="$(mktemp -d /tmp/pgcluster-runs-XXXXXX)"
chmod 0755 "$state"
sleep 600 & first=$!
sleep 600 & second=$!
cleanup() {
  kill "$first" "$second" 2>/dev/null || true
  PGCLUSTER_OWNER="$first" "$script" stop "$state" >/dev/null 2>&1 || true
  PGCLUSTER_OWNER="$second" "$script" stop "$state" >/dev/null 2>&1 || true
  rm -rf "$state"
}
trap cleanup EXIT

fail() { echo "FAILED: $*" >&2; exit 1; }
port_of() { sed -n 's/^PG_PORT=//p' "$state/run-$1/server.env"; }
answers() { "$bindir/pg_isready" -q -h 127.0.0.1 -p "$1"; }

PGCLUSTER_OWNER="$first" "$script" start "$state" >/dev/null
PGCLUSTER_OWNER="$second" "$script" start "$state" >/dev/null
first_port="$(port_of "$first")"
second_port="$(port_of "$second")"
[ "$first_port" != "$second_port" ] || fail "both runs on port $first_port"
answers "$first_port" || fail "the first run's cluster does not answer"
answers "$second_port" || fail "the second run's cluster does not answer"
cmp -s "$state/server.env" "$state/run-$second/server.env" || fail "server.env does not name the latest run"

PGCLUSTER_OWNER="$second" "$script" stop "$state"
[ ! -d "$state/run-$second" ] || fail "the second run's folder is left"
answers "$first_port" || fail "stopping the second run stopped the first run's cluster"
cmp -s "$state/server.env" "$state/run-$first/server.env" || fail "server.env does not name the run left"

kill "$first"
wait "$first" 2>/dev/null || true
PGCLUSTER_OWNER="$second" "$script" stop "$state"
! answers "$first_port" || fail "the abandoned run's cluster still runs"
[ ! -d "$state" ] || [ -z "$(ls -A "$state")" ] || fail "the state folder is not empty: $(ls -A "$state")"
echo "ok"
