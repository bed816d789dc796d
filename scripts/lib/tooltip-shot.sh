#!/usr/bin/env bash
# Run on a virtual display by scripts/lib/check-msi.sh (under xvfb-run): starts the program,
# rests the mouse on slot 1's name box and saves the tooltip's window as a PPM picture.
# Usage: tooltip-shot.sh WINE PROGRAM OUT.ppm [ARGUMENT...]
set -euo pipefail
wine=$1 program=$2 out=$3
shift 3
"$wine" "$program" "$@" >/dev/null 2>&1 &
app=$!
trap 'kill "$app" 2>/dev/null || true' EXIT
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Vessik Lumbra$' | head -1) || true
[ -n "$window" ] || { echo "the window did not show"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
# Slot 1's name box lies 92 x 59 pixels into the window; the mouse comes to rest there.
xdotool mousemove $((X + 92)) $((Y + 59))
sleep 0.3
xdotool mousemove $((X + 94)) $((Y + 60))
tip=
for _ in $(seq 60); do
    tip=$(xwininfo -root -tree | awk '/"vessik-lumbra":/ { print $1; exit }') || true
    [ -z "$tip" ] || break
    sleep 0.1
done
[ -n "$tip" ] || { echo "no tooltip showed"; exit 1; }
# Past the fade-in.
sleep 1
xwd -silent -id "$tip" | xwdtopnm >"$out" 2>/dev/null
[ -s "$out" ] || { echo "no picture of the tooltip"; exit 1; }
