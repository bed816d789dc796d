# Shared by the scripts: the repository root, the Debian packages the build needs, and the build.
# shellcheck shell=bash

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}

BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev libgl-dev libqt6svg6 fonts-dejavu-core
    prometheus-cpp-dev)

# Installs the given Debian packages that are missing; as root with apt-get, otherwise prints
# the line to run and stops.
ensure_packages() {
    local missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages. Install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing ${missing[*]} ..."
    apt_update
    apt_get install -y -qq "${missing[@]}" >/dev/null
}

# How long a script waits for another install to release the package manager's locks.
APT_LOCK_WAIT=${APT_LOCK_WAIT:-600}

# apt-get that waits for dpkg's lock instead of failing while another install holds it.
apt_get() {
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$APT_LOCK_WAIT" "$@"
}

# apt-get update, waiting while another update holds the lists lock (the timeout above covers
# only dpkg's lock); any other failure is reported at once.
apt_update() {
    local deadline=$((SECONDS + APT_LOCK_WAIT)) out
    while ! out=$(apt_get update -qq 2>&1); do
        if ! grep -qi 'lock' <<<"$out" || [ "$SECONDS" -ge "$deadline" ]; then
            echo "$out" >&2
            return 1
        fi
        echo "Waiting for another package manager to finish ..."
        sleep 5
    done
    [ -z "$out" ] || echo "$out"
}

# Configures and builds into BUILD_DIR with any extra CMake arguments.
build_project() {
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
    cmake --build "$BUILD_DIR" --parallel
}

# For scripts/package: dpkg-shlibdeps (dpkg-dev) and file for CPack's .deb, the SVG plugin that
# draws the window icon, desktop-file-validate and groff to check the man page, lintian for the
# package as a whole, appstreamcli (appstream) for its AppStream metainfo and systemd-analyze
# (systemd) for the exporter's unit.
PACKAGING_PACKAGES=(dpkg-dev file libqt6svg6 desktop-file-utils groff-base lintian appstream
    systemd)
# For scripts/check-windows: Debian's cross compilers for 64-bit Windows (the posix thread model,
# which Qt needs), the host Qt's moc, rcc and uic with their CMake packages, wine64 to run the
# tests, Xvfb for the windows platform, the fonts the offscreen platform draws with, the locale
# sources that give Wine another code page, wixl to make the MSI, msitools to read it back and
# icoutils' wrestool to read the exe's resources.
WINDOWS_CHECK_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
    qt6-base-dev qt6-base-dev-tools wine64 xvfb xauth fonts-dejavu-core locales
    wixl msitools icoutils osslsigncode openssl xdotool x11-apps netpbm python3)
# For scripts/sanitize and scripts/fuzz: clang with its sanitizer and libFuzzer runtimes, for
# whichever clang is the distribution's default.
CLANG_PACKAGES=(clang libclang-rt-dev)
