#!/usr/bin/env bash
# Soak run (not a CTest case): the real terminal offscreen against the stand-in at about
# 20,000 trades a second plus depth updates for 60 seconds. Reports the terminal's resident
# memory at start and end, the stand-in's delivered rates, and the slow GUI event lines the
# terminal logs with QUORVANE_EVENT_TIMING (every delivery over 300 ms).
#   testing/standin/soak.sh [build dir, default build/ci] [seconds, default 60]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$here/build/ci}"
seconds="${2:-60}"
rate="${SOAK_RATE:-2000}" # event multiplier: about 20,000 prints a second over ES, BTC-PERP and ETH-PERP at night
bin="$build/bin"
work="$(mktemp -d)"
standin_pid=""
terminal_pid=""
cleanup() {
  [ -n "$terminal_pid" ] && kill "$terminal_pid" 2>/dev/null || true
  [ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

"$bin/quorvane-standin" --exit-with-parent --rate "$rate" > "$work/addresses" 2> "$work/standin.log" &
standin_pid=$!
for _ in $(seq 100); do grep -q '^QUORVANE_WS_URL=' "$work/addresses" && break; sleep 0.1; done
export QUORVANE_BACKEND_URL="$(sed -n 's/^QUORVANE_BACKEND_URL=//p' "$work/addresses")"
export QUORVANE_WS_URL="$(sed -n 's/^QUORVANE_WS_URL=//p' "$work/addresses")"

QT_QPA_PLATFORM=offscreen QUORVANE_ACCEPT_EULA=1 QUORVANE_EVENT_TIMING=1 QUORVANE_RAVOZIV_SYMBOL=ES \
  QUORVANE_QUIT_AFTER_MS=$(( (seconds + 5) * 1000 )) \
  "$bin/quorvane-ravoziv" > "$work/terminal.out" 2> "$work/terminal.err" &
terminal_pid=$!
rss() { awk '/^VmRSS/ {print $2 " kB"}' "/proc/$terminal_pid/status" 2>/dev/null || echo "gone"; }
sleep 3
rss_start="$(rss)"
sleep "$((seconds - 3))"
rss_end="$(rss)"
status=0
wait "$terminal_pid" || status=$?
terminal_pid=""

log="$XDG_DATA_HOME/Quorvane Trading/Quorvane Ravoziv/logs/ravoziv.log"
echo "soak: ${seconds}s at rate x$rate, terminal exit code $status"
echo "soak: terminal memory at start $rss_start, at end $rss_end"
echo "soak: stand-in rates (every 5 s):"
grep 'trades/s' "$work/standin.log" | sed 's/^/  /' || true
slow="$(cat "$work/terminal.err" "$log" 2>/dev/null | grep -o 'SLOW EVENT [0-9]*ms' | sort -k3 -n | tail -1 || true)"
echo "soak: slow GUI events over 300 ms: $(cat "$work/terminal.err" "$log" 2>/dev/null | grep -c 'SLOW EVENT' || true)${slow:+, worst: $slow}"
drops="$(grep -ih 'drop' "$log" 2>/dev/null | tail -3 || true)"
echo "soak: ring drops: ${drops:-the terminal logged none}"
echo "soak: files kept in $work"
