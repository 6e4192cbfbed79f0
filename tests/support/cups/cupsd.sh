#!/usr/bin/env bash
# cupsd.sh start|stop STATE_DIR
# Starts (or stops) a private CUPS scheduler for the test suite: its own
# configuration, spool and log folders under STATE_DIR, listening on a free
# loopback port, with one PDF queue (printer-driver-cups-pdf) writing its
# jobs into STATE_DIR/pdf. "start" writes STATE_DIR/cups.env with
# CUPS_SERVER, PRISMARA_CUPS_QUEUE and PRISMARA_CUPS_PDF_DIR.
# The PDF backend reads its settings from /etc/cups only, so the queue's
# own settings file (named after the queue) lives there while it runs.
set -euo pipefail
cmd="${1:-}"
state="${2:-}"
[ -n "$cmd" ] && [ -n "$state" ] || { echo "usage: cupsd.sh start|stop STATE_DIR" >&2; exit 2; }

queue_conf() { echo "/etc/cups/cups-pdf-$1.conf"; }

free_port() {
  python3 - <<'PY' 2>/dev/null || echo $(( 20000 + RANDOM % 20000 ))
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()
PY
}

stop_cups() {
  if [ -f "$state/cupsd.pid" ]; then
    kill "$(cat "$state/cupsd.pid")" 2>/dev/null || true
    sleep 0.5
  fi
  if [ -f "$state/queue" ]; then
    rm -f "$(queue_conf "$(cat "$state/queue")")"
  fi
  rm -rf "$state"
}

case "$cmd" in
  start)
    if [ ! -x /usr/sbin/cupsd ] || [ ! -x /usr/lib/cups/backend/cups-pdf ]; then
      echo "CUPS or its PDF printer is missing: install scripts/packages.d/printing.txt" >&2
      exit 1
    fi
    stop_cups
    mkdir -p "$state"/{etc/ppd,spool/tmp,cache,run,log,pdf}
    chmod 0755 "$state" "$state/spool"
    chmod 1777 "$state/spool/tmp" "$state/pdf"
    port="$(free_port)"
    queue="prismara-test-$port"
    echo "$queue" >"$state/queue"
    cat >"$state/etc/cups-files.conf" <<CONF
ServerRoot $state/etc
RequestRoot $state/spool
TempDir $state/spool/tmp
CacheDir $state/cache
StateDir $state/run
ErrorLog $state/log/error_log
AccessLog $state/log/access_log
PageLog $state/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
FileDevice No
CONF
    cat >"$state/etc/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
Browsing No
WebInterface No
DefaultAuthType None
LogLevel warn
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow from 127.0.0.1
  </Limit>
</Policy>
CONF
    cat >"$(queue_conf "$queue")" <<CONF
Out $state/pdf
AnonDirName $state/pdf
Label 0
Log $state/log
Grp root
CONF
    /usr/sbin/cupsd -f -c "$state/etc/cupsd.conf" -s "$state/etc/cups-files.conf" >"$state/log/cupsd.out" 2>&1 &
    echo $! >"$state/cupsd.pid"
    export CUPS_SERVER="127.0.0.1:$port"
    for _ in $(seq 1 50); do
      lpstat -r >/dev/null 2>&1 && break
      sleep 0.2
    done
    lpstat -r >/dev/null 2>&1 || { cat "$state/log/"* >&2 || true; stop_cups; exit 1; }
    lpadmin -p "$queue" -E -v "cups-pdf:/$queue" -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>"$state/log/lpadmin.err" \
      || { cat "$state/log/lpadmin.err" >&2; stop_cups; exit 1; }
    printf 'CUPS_SERVER=127.0.0.1:%s\nPRISMARA_CUPS_QUEUE=%s\nPRISMARA_CUPS_PDF_DIR=%s\n' "$port" "$queue" "$state/pdf" \
      >"$state/cups.env.tmp"
    mv "$state/cups.env.tmp" "$state/cups.env"
    echo "CUPS test scheduler on 127.0.0.1:$port, queue $queue"
    ;;
  stop)
    stop_cups
    ;;
  *)
    echo "usage: cupsd.sh start|stop STATE_DIR" >&2
    exit 2
    ;;
esac
