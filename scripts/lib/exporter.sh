# The exporter run briefly: over a table of its own on a free port of 127.0.0.1, its /metrics
# read once, then ended with SIGTERM.
# shellcheck shell=bash

# A port of 127.0.0.1 that nothing listens on.
exporter_free_port() {
    local p
    for _ in $(seq 1 50); do
        p=$((20000 + RANDOM % 40000))
        (: <"/dev/tcp/127.0.0.1/$p") 2>/dev/null || {
            echo "$p"
            return 0
        }
    done
    return 1
}

# Prints the body of http://127.0.0.1:PORT/metrics; fails when nothing answers.
exporter_metrics() {
    local port=$1 reply
    exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
    printf 'GET /metrics HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
    reply=$(cat <&3)
    exec 3<&-
    [[ "$reply" == "HTTP/1."*" 200 "* ]] || return 1
    sed '1,/^\r\?$/d' <<<"$reply"
}

# Runs the exporter PROGRAM over a two-entry table, one log red; succeeds when its /metrics
# shows the two lamps within 20 seconds and SIGTERM ends it with 0.
exporter_serves() {
    local program=$1 dir port pid status=0 metrics="" i
    dir=$(mktemp -d)
    port=$(exporter_free_port) || return 1
    printf 'ok\n' >"$dir/alpha.log"
    printf '#2 disk full\n' >"$dir/bravo.log"
    for i in $(seq 1 40); do
        case $i in
        1) printf ';Log file name\r\n%s\r\n;Server Name\r\nalpha\r\n' "$dir/alpha.log" ;;
        2) printf ';Log file name\r\n%s\r\n;Server Name\r\nbravo\r\n' "$dir/bravo.log" ;;
        *) printf ';Log file name\r\n\r\n;Server Name\r\n\r\n' ;;
        esac
    done >"$dir/Setup2.cfg"
    "$program" --dir "$dir" --listen "127.0.0.1:$port" --interval 1 2>"$dir/exporter.log" &
    pid=$!
    for _ in $(seq 1 40); do
        metrics=$(exporter_metrics "$port" 2>/dev/null) &&
            grep -q '^vessik_lumbra_log_lamp{entry="2",server="bravo".*} 2$' <<<"$metrics" && break
        sleep 0.5
    done
    kill -TERM "$pid"
    wait "$pid" || status=$?
    if ! grep -q '^vessik_lumbra_log_lamp{entry="1",server="alpha".*} 0$' <<<"$metrics" ||
        ! grep -q '^vessik_lumbra_log_lamp{entry="2",server="bravo".*} 2$' <<<"$metrics" ||
        [ "$status" -ne 0 ]; then
        echo "$program: exit status $status after SIGTERM; its /metrics:" >&2
        grep '^vessik_lumbra_log_lamp' <<<"$metrics" >&2
        cat "$dir/exporter.log" >&2
        rm -rf "$dir"
        return 1
    fi
    echo "$program served its table: $(grep -c '^vessik_lumbra_log_lamp' <<<"$metrics") lamps, exit 0 after SIGTERM"
    rm -rf "$dir"
}
