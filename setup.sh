#!/bin/sh
# Installs what r72 needs on Debian (only what is missing), configures and
# builds, then runs what was asked for:
#
#   ./setup.sh run [r72 options] [GAME_DIR]   build and run a game (default:
#                                            the bundled sample game)
#   ./setup.sh test                          build and run the whole test suite
#   ./setup.sh build                         only build
#   ./setup.sh sanitize                      build with ASan + UBSan in
#                                            build-sanitize/ and run the tests
#   ./setup.sh fuzz                          build the libFuzzer targets with
#                                            clang in build-fuzz/
set -eu

cd "$(dirname "$0")"
action="${1:-build}"
[ $# -gt 0 ] && shift

PACKAGES="build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev libfuzzer-14-dev lua5.4
googletest libgtest-dev libgmock-dev libbenchmark-dev
libsdl2-dev libjpeg62-turbo-dev libogg-dev libvorbis-dev
libfreetype-dev libfontconfig-dev fonts-ipafont-gothic fonts-ipafont-mincho
libfluidsynth-dev timgm6mb-soundfont espeak-ng
libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
libimgui-dev libpng-dev libimagequant-dev zlib1g-dev
xvfb xauth xdotool procps"

install_missing() {
    missing=""
    for package in $PACKAGES; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing="$missing $package"
        fi
    done
    [ -z "$missing" ] && return 0
    echo "setup: installing$missing"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
}

jobs() { nproc 2>/dev/null || echo 2; }

build() {
    dir="$1"
    shift
    cmake -S . -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j "$(jobs)"
}

# Tests run under a virtual display when one is available, so that the
# window tests run too.
run_tests() {
    dir="$1"
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
        (cd "$dir" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 300 -j "$(jobs)")
    else
        (cd "$dir" && ctest --output-on-failure --timeout 300 -j "$(jobs)")
    fi
}

install_missing
case "$action" in
    build)
        build build
        ;;
    run)
        build build
        exec ./build/r72 "$@"
        ;;
    test)
        build build
        run_tests build
        ;;
    sanitize)
        build build-sanitize -DR72_SANITIZE=ON -DR72_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
        run_tests build-sanitize
        ;;
    fuzz)
        CC=clang CXX=clang++ build build-fuzz -DR72_FUZZ=ON -DR72_BENCH=OFF -DR72_TESTS=ON
        echo "setup: fuzz targets are in build-fuzz/ (for example build-fuzz/tests/fuzz/input_script_fuzz)"
        ;;
    *)
        echo "usage: ./setup.sh [build|run|test|sanitize|fuzz] [arguments]" >&2
        exit 2
        ;;
esac
