# The MSI part of scripts/check-windows, which sources it after the zip: makes the MSI twice (two
# builds of one version), checks their tables and signatures, installs the first silently into a
# fresh Wine prefix and the second over it, checks what they installed and registered, runs the
# installed program (and measures its tooltip's contrast), upgrades it with the later build and
# uninstalls it; then installs into a chosen folder, upgrades there and uninstalls again.
# Uses from check-windows: wine, winpath, fail, step, build, bin, msi_prefix, version_now,
# version_next, build_next, next_pid, WIN_DIR, signing_ca (lib/signing.sh).
# shellcheck shell=bash disable=SC2154  # those are assigned by check-windows

step "Making the MSI twice, two builds of version $version_now"
make_msi() {
    cmake --build "$build" --target msi >"$WIN_DIR/msi.log" 2>&1 || { cat "$WIN_DIR/msi.log"; fail "making the MSI"; }
    msi=$(find "$build/msi" -maxdepth 1 -name "vessik-lumbra-$version_now-*.msi" | head -1)
    [ -n "$msi" ] || fail "the msi target made no MSI"
}
# A property of an MSI's Property table.
msi_property() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' -v name="$2" '$1 == name { print $2 }'; }
make_msi
msi_first=$WIN_DIR/first-build-$(basename "$msi")
mv "$msi" "$msi_first"
make_msi
stage=$build/msi/stage
first_code=$(msi_property "$msi_first" ProductCode)
product_code=$(msi_property "$msi" ProductCode)
[ "$first_code" != "$product_code" ] || fail "two builds share the product code $product_code"
echo "  two builds of $version_now: product codes $first_code and $product_code"
upgrade_code=$(msi_property "$msi" UpgradeCode)
[[ "$upgrade_code" =~ ^\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}$ ]] ||
    fail "the upgrade code '$upgrade_code' is not a GUID in upper case"
msiinfo export "$msi" Upgrade | tr -d '\r' | awk -F'\t' -v code="$upgrade_code" -v version="$version_now" \
    '$1 == code && $2 == "" && $3 == version && $5 == 513 && $7 == "WIX_UPGRADE_DETECTED" { ok = 1 }
     END { exit !ok }' ||
    fail "the upgrade rule does not take in version $version_now: $(msiinfo export "$msi" Upgrade)"
echo "  upgrade code $upgrade_code; the upgrade rule removes versions up to $version_now included"
contact=$(msi_property "$msi" ARPCONTACT)
[ "$contact" = "Vessik Lumbra maintainers" ] || fail "the contact is '$contact'"
# Every program and library but the two of the GCC runtime, which have no version resource.
file_table=$(msiinfo export "$msi" File | tail -n +4 | tr -d '\r')
versioned=$(awk -F'\t' '$3 ~ /\.(exe|dll)$/ && $5 != "" { n++ } END { print n + 0 }' <<<"$file_table")
unversioned=$(awk -F'\t' '$3 ~ /\.(exe|dll)$/ && $5 == "" { print $3 }' <<<"$file_table" | sort | tr '\n' ' ')
[ "$unversioned" = "libgcc_s_seh-1.dll libstdc++-6.dll " ] || fail "files without a version: $unversioned"
awk -F'\t' '$3 == "vessik-lumbra.exe" && $5 == "'"$version_now"'.0" { ok = 1 } END { exit !ok }' <<<"$file_table" ||
    fail "vessik-lumbra.exe has no version $version_now.0 in the File table"
echo "  File table: $versioned programs and libraries with their versions" \
    "($(awk -F'\t' '$3 == "vessik-lumbra.exe" || $3 == "Qt6Core.dll" { printf "%s %s; ", $3, $5 }' <<<"$file_table")unversioned: $unversioned)"
check_signed "$stage"/bin/vessik-lumbra*.exe "$msi_first" "$msi"
check_alteration_fails "$stage/bin/vessik-lumbra.exe"
check_alteration_fails "$msi"
echo "Made ${msi#"$ROOT"/} ($(du -k "$msi" | cut -f1) KiB, $(stat -c %s "$msi") bytes), installing:"
(cd "$stage" && find . -type f -printf '%P\t%s\n' | sort | awk -F'\t' '{ printf "  %-40s %9d\n", $1, $2 }')

export WINEPREFIX=$msi_prefix
drive_c=$msi_prefix/drive_c
installed="$drive_c/Program Files/Vessik Lumbra"
installed_exe='C:\Program Files\Vessik Lumbra\bin\vessik-lumbra.exe'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# msiexec with a log, waiting until the installer has finished.
run_msiexec() {
    local log=$1
    shift
    local status=0
    timeout 300 "$wine" msiexec "$@" /l*v "$(winpath "$log")" >"$log.out" 2>&1 || status=$?
    wineserver -w
    return $status
}
# The uninstall entries named "Vessik Lumbra", one key a line.
uninstall_entries() {
    timeout 120 "$wine" reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r' |
        awk '/^HKEY/ { key = $0 } /^ +DisplayName +REG_SZ +Vessik Lumbra$/ { print key }'
}
# One value of a registry key.
reg_value() {
    timeout 120 "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        awk -v name="$2" '$1 == name { sub(/^ +[^ ]+ +[^ ]+ +/, ""); print }'
}
# The Start-menu shortcut: per machine on Windows; Wine puts it in the user's Start menu.
shortcuts() {
    find "$drive_c/ProgramData/Microsoft/Windows/Start Menu" "$drive_c/users" \
        -name 'Vessik Lumbra.lnk' 2>/dev/null
}
# Exactly the files the package holds are installed.
check_installed_files() {
    diff <(cd "$1" && find . -type f | sort) <(cd "${2:-$installed}" && find . -type f | sort) ||
        fail "the installed files are not those of the package"
}
# The one uninstall entry, with the version and publisher.
check_uninstall_entry() {
    mapfile -t entries < <(uninstall_entries)
    [ ${#entries[@]} -eq 1 ] || fail "${#entries[@]} uninstall entries, not 1: ${entries[*]}"
    local shown publisher
    shown=$(reg_value "${entries[0]}" DisplayVersion)
    publisher=$(reg_value "${entries[0]}" Publisher)
    [ "$shown" = "$1" ] || fail "the uninstall entry shows version '$shown', not $1"
    [ "$publisher" = "Vessik Lumbra maintainers" ] || fail "the uninstall entry's publisher is '$publisher'"
    local contact location where=${2:-"C:\\Program Files\\Vessik Lumbra\\"}
    contact=$(reg_value "${entries[0]}" Contact)
    location=$(reg_value "${entries[0]}" InstallLocation)
    [ "$contact" = "Vessik Lumbra maintainers" ] || fail "the uninstall entry's contact is '$contact'"
    [ "$location" = "$where" ] || fail "the uninstall entry's install location is '$location', not $where"
    echo "  one uninstall entry: ${entries[0]##*\\}, version $shown, publisher and contact $publisher," \
        "install location $location, uninstall: $(reg_value "${entries[0]}" UninstallString)"
}
# The installed program prints the version.
check_version_printed() {
    local printed
    printed=$(timeout 120 "$wine" "$bin/stdlaunch.exe" "$installed_exe" --version 2>/dev/null | tr -d '\r')
    grep -q "$1" <<<"$printed" || fail "the installed program's --version printed '$printed', not $1"
    echo "  --version: $printed"
}
# The version resource as Windows reads it names the version.
check_version_resource() {
    timeout 120 "$wine" "$bin/verinfo.exe" "$installed_exe" 2>&1 | tr -d '\r' >"$WIN_DIR/verinfo-$1.txt" ||
        { cat "$WIN_DIR/verinfo-$1.txt"; fail "the installed program has no version resource"; }
    local expect
    for expect in "Fixed file version: $1.0" "Fixed product version: $1.0" "FileVersion: $1" \
        "ProductVersion: $1" "ProductName: Vessik Lumbra" "CompanyName: Vessik Lumbra maintainers" \
        "FileDescription: Vessik Lumbra log scanner" "LegalCopyright: Copyright (c) 2026 Vessik Lumbra maintainers. MIT License."; do
        grep -qxF "$expect" "$WIN_DIR/verinfo-$1.txt" ||
            { cat "$WIN_DIR/verinfo-$1.txt"; fail "the version resource lacks '$expect'"; }
    done
}
# The window renders 608 px wide from a data folder, on the windows platform: a name for the
# picture, what the run is, the program's arguments.
check_screenshot() {
    local shot=$WIN_DIR/screenshot-msi-$1.png what=$2
    shift 2
    rm -f "$shot"
    timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" "$wine" "$installed_exe" "$@" \
        --screenshot "$(winpath "$shot")" >"$shot.log" 2>&1 ||
        { cat "$shot.log"; fail "the installed program did not render its window ($*)"; }
    [ -f "$shot" ] || fail "no screenshot written ($*)"
    local width
    width=$(od -An -tu1 -j16 -N4 "$shot" | awk '{print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4}')
    [ "$width" = 608 ] || fail "the installed program's window is ${width} px wide, not 608 ($*)"
    echo "  the window, $what: ${width} px wide"
}

# The tooltip of slot 1's name box, drawn by the installed program on the windows platform on a
# virtual display, photographed, and the contrast of its text measured.
check_tooltip_contrast() {
    local shot=$WIN_DIR/tooltip-msi measured
    rm -f "$shot".*
    # A Wine server still up from the runs before has its desktop without a display: end it.
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    timeout 180 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$ROOT/scripts/lib/tooltip-shot.sh" \
        "$wine" "$installed_exe" "$shot.ppm" --assign 1,2,3,4,5,6,7,8 >"$shot.log" 2>&1 ||
        { cat "$shot.log"; fail "no picture of the installed program's tooltip"; }
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    pnmtopng "$shot.ppm" >"$shot.png" 2>/dev/null
    measured=$(python3 "$ROOT/scripts/lib/contrast.py" "$shot.ppm" 4.5) ||
        fail "the tooltip's text is hard to read: $measured (${shot#"$ROOT"/}.png)"
    echo "  tooltip of slot 1's name box under the Windows style: $measured (${shot#"$ROOT"/}.png)"
}

step "Installing the first build silently into a fresh Wine prefix, the second over it"
run_msiexec "$WIN_DIR/msi-install-first.log" /i "$(winpath "$msi_first")" /qn ||
    fail "msiexec /i of the first build failed (see $WIN_DIR/msi-install-first.log)"
check_uninstall_entry "$version_now"
[ "${entries[0]##*\\}" = "$first_code" ] || fail "the entry is ${entries[0]##*\\}, not the first build's"
run_msiexec "$WIN_DIR/msi-install.log" /i "$(winpath "$msi")" /qn || fail "msiexec /i failed (see $WIN_DIR/msi-install.log)"
check_uninstall_entry "$version_now"
[ "${entries[0]##*\\}" = "$product_code" ] || fail "the entry is ${entries[0]##*\\}, not the second build's"
echo "  the rebuild replaced the first build: one entry"
check_installed_files "$stage"
# A further program of ours that the build makes is installed beside the scanner.
for extra in "$bin"/vessik-lumbra-*.exe; do
    [ -e "$extra" ] || continue
    [ -f "$installed/bin/${extra##*/}" ] || fail "the MSI lacks ${extra##*/}, which the build makes"
    echo "  installed ${extra##*/} beside the program"
done
echo "  installed the package's $(find "$installed" -type f | wc -l) files under C:\\Program Files\\Vessik Lumbra"
mapfile -t links < <(shortcuts)
[ ${#links[@]} -eq 1 ] || fail "${#links[@]} Start-menu shortcuts, not 1"
grep -qaF 'C:\Program Files\Vessik Lumbra\bin\vessik-lumbra.exe' "${links[0]}" ||
    fail "the shortcut does not start the installed program"
echo "  Start-menu shortcut: ${links[0]#"$drive_c"/}"
check_uninstall_entry "$version_now"

step "Running the installed program"
check_version_printed "$version_now"
check_version_resource "$version_now"
sed 's/^/  /' "$WIN_DIR/verinfo-$version_now.txt"
manifest=$WIN_DIR/manifest.xml
wrestool -x --raw -t 24 -n 1 "$installed/bin/vessik-lumbra.exe" >"$manifest" || fail "no manifest in the exe"
for expect in '<dpiAwareness[^>]*>PerMonitorV2</dpiAwareness>' '<longPathAware[^>]*>true</longPathAware>' \
    'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
    '35138b9a-5d96-4fbd-8e2d-a2440225f93a' '4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38' \
    '1f676c76-80e1-4239-95bb-83d0f6d0da78' '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a'; do
    grep -q "$expect" "$manifest" || fail "the manifest lacks $expect"
done
if grep -qi activeCodePage "$manifest"; then fail "the manifest sets an active code page"; fi
echo "  manifest: per-monitor DPI v2, long paths, common controls 6, Windows 7 to 11, no code page"
# The default data folder c:\Davovi, and a data folder whose table's path is over 300 characters.
make_demo_folder "$drive_c/Davovi"
deep='C:\data'
while [ ${#deep} -lt 290 ]; do deep+='\a folder deep in a tree of data folders'; done
deep_shown="C:\data\...\Setup2.cfg ($((${#deep} + 11)) characters)"
deep_unix="$drive_c/$(sed 's|^C:.||; s|\\|/|g' <<<"$deep")"
make_demo_folder "$deep_unix"
tables_before=$(sha256sum "$drive_c/Davovi/Setup2.cfg" "$deep_unix/Setup2.cfg")
check_screenshot default "data folder C:\Davovi"
check_screenshot deep "data folder $deep_shown" --dir "$deep"
check_tooltip_contrast

step "Upgrading to version $version_next with its MSI"
wait "$next_pid" || { tail -40 "$WIN_DIR/build-next.log"; fail "building version $version_next"; }
if grep -n 'warning:' "$WIN_DIR/build-next.log"; then fail "the build of version $version_next warns"; fi
msi_next=$(find "$build_next/msi" -maxdepth 1 -name "vessik-lumbra-$version_next-*.msi" | head -1)
[ -n "$msi_next" ] || fail "no MSI of version $version_next"
run_msiexec "$WIN_DIR/msi-upgrade.log" /i "$(winpath "$msi_next")" /qn ||
    fail "msiexec /i of version $version_next failed (see $WIN_DIR/msi-upgrade.log)"
check_installed_files "$build_next/msi/stage"
check_uninstall_entry "$version_next"
check_version_printed "$version_next"
check_version_resource "$version_next"
echo "  version resource: $(grep '^FileVersion' "$WIN_DIR/verinfo-$version_next.txt")"
mapfile -t links < <(shortcuts)
[ ${#links[@]} -eq 1 ] || fail "${#links[@]} Start-menu shortcuts after the upgrade, not 1"

step "Uninstalling silently"
run_msiexec "$WIN_DIR/msi-uninstall.log" /x "$(winpath "$msi_next")" /qn ||
    fail "msiexec /x failed (see $WIN_DIR/msi-uninstall.log)"
[ ! -e "$installed" ] || { find "$installed"; fail "files left in C:\\Program Files\\Vessik Lumbra"; }
mapfile -t links < <(shortcuts)
[ ${#links[@]} -eq 0 ] || fail "the shortcut is left: ${links[*]}"
mapfile -t entries < <(uninstall_entries)
[ ${#entries[@]} -eq 0 ] || fail "the uninstall entry is left: ${entries[*]}"
left=$(find "$drive_c" -iname '*vessik*' -not -path "$drive_c/users/*/Temp/*")
[ -z "$left" ] || fail "left behind: $left"
[ "$(sha256sum "$drive_c/Davovi/Setup2.cfg" "$deep_unix/Setup2.cfg")" = "$tables_before" ] ||
    fail "the data folders' tables changed"
echo "  nothing of the program is left; the tables in C:\\Davovi and $deep_shown are unchanged"
wineserver -k 2>/dev/null || true

step "Installing into a chosen folder, upgrading there and uninstalling"
custom='C:\Apps\VL'
custom_unix=$drive_c/Apps/VL
# The administrator's folder for programs is there before; the program's own goes inside it.
mkdir -p "$drive_c/Apps"
run_msiexec "$WIN_DIR/msi-custom-install.log" /i "$(winpath "$msi")" /qn INSTALLDIR="$custom" ||
    fail "msiexec /i INSTALLDIR=$custom failed (see $WIN_DIR/msi-custom-install.log)"
check_installed_files "$stage" "$custom_unix"
[ ! -e "$installed" ] || fail "files went to C:\\Program Files\\Vessik Lumbra, not $custom"
remembered=$(reg_value 'HKLM\Software\Vessik Lumbra' InstallDir)
[ "$remembered" = "$custom\\" ] || fail "the registry keeps '$remembered' as the install folder"
echo "  installed the package's $(find "$custom_unix" -type f | wc -l) files under $custom;" \
    "HKLM\\Software\\Vessik Lumbra InstallDir: $remembered"
check_uninstall_entry "$version_now" "$custom\\"
run_msiexec "$WIN_DIR/msi-custom-upgrade.log" /i "$(winpath "$msi_next")" /qn ||
    fail "msiexec /i of version $version_next failed (see $WIN_DIR/msi-custom-upgrade.log)"
check_installed_files "$build_next/msi/stage" "$custom_unix"
[ ! -e "$installed" ] || fail "the upgrade went to C:\\Program Files\\Vessik Lumbra, not $custom"
check_uninstall_entry "$version_next" "$custom\\"
echo "  upgraded to $version_next in place, with no INSTALLDIR on its command line"
run_msiexec "$WIN_DIR/msi-custom-uninstall.log" /x "$(winpath "$msi_next")" /qn ||
    fail "msiexec /x failed (see $WIN_DIR/msi-custom-uninstall.log)"
[ ! -e "$custom_unix" ] || { find "$custom_unix"; fail "left in $custom"; }
[ -z "$(ls -A "$drive_c/Apps")" ] || fail "left in C:\\Apps: $(ls -A "$drive_c/Apps")"
if timeout 120 "$wine" reg query 'HKLM\Software\Vessik Lumbra' >/dev/null 2>&1; then
    fail "the registry key HKLM\\Software\\Vessik Lumbra is left"
fi
mapfile -t entries < <(uninstall_entries)
[ ${#entries[@]} -eq 0 ] || fail "the uninstall entry is left: ${entries[*]}"
left=$(find "$drive_c" -iname '*vessik*' -not -path "$drive_c/users/*/Temp/*")
[ -z "$left" ] || fail "left behind: $left"
echo "  removed without a trace: no $custom, no registry key, no entry, no file named after the program"
wineserver -k 2>/dev/null || true
