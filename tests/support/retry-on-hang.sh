#!/usr/bin/env bash
# retry-on-hang.sh SECONDS PROGRAM [ARGS...]
# Runs a test program with a time limit; only when it hangs (is stopped by the
# limit) is it run once more. A failure of its own is never retried.
# For the scanner tests: SANE's test backend cancels its reader thread
# asynchronously, and a thread cancelled inside malloc leaves the allocator's
# lock held, so the next allocation waits for ever (seen under
# AddressSanitizer, about once in a dozen runs).
set -u
limit="$1"
shift
timeout --kill-after=5 "$limit" "$@"
rc=$?
if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
  echo "retry-on-hang: $1 hung for ${limit}s; running it once more" >&2
  timeout --kill-after=5 "$limit" "$@"
  rc=$?
fi
exit "$rc"
