#!/usr/bin/env bash
# Keeps the demo logs growing: ordinary lines, and now and then "#1", "#2" and a timestamp
# line, so that the lamps change within a minute. Ends with the process given second (the
# scanner's script), also when that one is killed and cannot stop it.
set -u
dir=$1
parent=${2:-$PPID}
source "$(dirname "$0")/demo.sh"
names=(alpha bravo charlie delta echo foxtrot golf hotel)
n=0
while sleep 3 && kill -0 "$parent" 2>/dev/null; do
    n=$((n + 1))
    i=$((RANDOM % 8))
    log="$dir/${names[$i]}.log"
    case $((RANDOM % 10)) in
    0) printf '#1 warning on %s, job %d\n' "${names[$i]}" "$n" >>"$log" ;;
    1) printf '#1 warning on %s\n#2 job %d failed\n %s job %d aborted\n' \
        "${names[$i]}" "$n" "$(demo_stamp)" "$n" >>"$log" ;;
    *) printf '%s job %d ran\n' " $(demo_stamp)" "$n" >>"$log" ;;
    esac
    # Start each log afresh now and then, so the lamps can go green again.
    [ $((n % 40)) -eq 0 ] && for name in "${names[@]}"; do
        printf '%s %s log rotated\n' " $(demo_stamp)" "$name" >"$dir/$name.log"
    done
done
