# The demo data folder: a server table whose first eight entries name small logs beside it.
# shellcheck shell=bash

# The demo starts with slot n watching entry n, so the lamps work as soon as Start is pressed.
# shellcheck disable=SC2034  # read by scripts/run
DEMO_ASSIGN=1,2,3,4,5,6,7,8

demo_stamp() { LC_ALL=C date +"%-m/%-d/%y %-I:%M:%S %p"; }

make_demo_folder() {
    local dir=$1
    mkdir -p "$dir"
    local names=(alpha bravo charlie delta echo foxtrot golf hotel)
    local i
    for i in $(seq 1 8); do
        local log="$dir/${names[$((i - 1))]}.log"
        [ -f "$log" ] || printf '%s demo log of %s started\n' " $(demo_stamp)" "${names[$((i - 1))]}" >"$log"
    done
    if [ ! -f "$dir/Setup2.cfg" ]; then
        local name path
        for i in $(seq 1 40); do
            if [ "$i" -le 8 ]; then
                name=${names[$((i - 1))]}
                path="$dir/$name.log"
            else
                name="Server$i"
                path="$dir/server$i.log"
            fi
            printf ';Log file name\r\n%s\r\n;Server Name\r\n%s\r\n' "$path" "$name"
        done >"$dir/Setup2.cfg"
    fi
    local help="$ROOT/data/index2.htm"
    [ -f "$help" ] && cp -f "$help" "$dir/index2.htm"
    return 0
}
