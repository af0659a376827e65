#!/usr/bin/env bash
# Builds the C and C++ libraries the WebAssembly build links, from Debian's own source packages,
# with Debian's emscripten, into one prefix in the user's cache; a second run on the same machine
# reuses it. See --help. Progress goes to stderr; the prefix is the last line of stdout.
set -euo pipefail

SCRIPT="$(readlink -f "${BASH_SOURCE[0]}")"
# The source packages, in build order (each may use the ones before it).
SOURCES=(zlib libpng1.6 libjpeg-turbo freetype harfbuzz libsndfile googletest opencv)
# Header-only libraries the app uses, taken from the host's packages.
HEADER_PACKAGES=(nlohmann-json3-dev libglm-dev libtinygltf-dev libstb-dev)
# The toolchain: its versions are part of the cache key.
TOOL_PACKAGES=(emscripten clang-14 lld-14 llvm-14 binaryen)
PACKAGES=(emscripten dpkg-dev cmake ninja-build pkg-config python3 xz-utils "${HEADER_PACKAGES[@]}")
SRC_LIST=/etc/apt/sources.list.d/morvanta-web-src.sources
SYSTEM_LIST=/etc/apt/sources.list.d/debian.sources
ROOT="${MORVANTA_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/morvanta/web-libs}"

usage() {
    cat <<EOF
usage: scripts/build-web-deps.sh [--jobs N] [--print-prefix] [--help]

Builds zlib, libpng, libjpeg-turbo (with TurboJPEG), FreeType, HarfBuzz, libsndfile, GoogleTest
and OpenCV (core, imgproc, features2d, calib3d, video, flann) as static WebAssembly libraries
from Debian's source packages with Debian's emscripten, adds the host's header-only libraries
(nlohmann-json, GLM, tinygltf, stb), and installs them all into one prefix:

  \${MORVANTA_WEB_CACHE:-\${XDG_CACHE_HOME:-\$HOME/.cache}/morvanta/web-libs}/KEY/

KEY comes from the source packages' versions, the toolchain's versions and this script, so
a second run reuses the prefix at once ("reused") and any change builds a new one. A build
that fails or is stopped leaves nothing that a later run would use.

The prefix holds web-libs.cmake; a build under emcmake includes it, e.g.
  emcmake cmake -S . -B build-web -DMORVANTA_WEB_LIBS="\$(scripts/build-web-deps.sh | tail -n 1)"
and then include("\${MORVANTA_WEB_LIBS}/web-libs.cmake") in CMakeLists.txt.

Needs root or sudo for apt-get (packages, and a deb-src entry in $SRC_LIST).

  --jobs N        parallel compile jobs (default: the number of processors, $(nproc))
  --print-prefix  print the prefix this run would use and exit, installing and building nothing
                  (needs the packages and the deb-src entry a first run sets up)
  --help          this text

Progress and the time each library took go to stderr; the prefix is the last line of stdout.
To clear the cache: rm -rf "$ROOT"
EOF
}

die() {
    echo "build-web-deps: $*" >&2
    exit 1
}
say() { echo "[web-deps] $*" >&2; }

JOBS="$(nproc)"
PRINT_PREFIX=0
while [ $# -gt 0 ]; do
    case "$1" in
        -h | --help) usage; exit 0 ;;
        --print-prefix) PRINT_PREFIX=1 ;;
        --jobs)
            [ $# -ge 2 ] || { echo "build-web-deps: --jobs needs a number" >&2; exit 2; }
            JOBS="$2"
            shift
            ;;
        --jobs=*) JOBS="${1#--jobs=}" ;;
        *) echo "build-web-deps: unknown argument: $1 (see --help)" >&2; exit 2 ;;
    esac
    shift
done
case "$JOBS" in
    '' | *[!0-9]* | 0*) echo "build-web-deps: --jobs needs a positive whole number, not '$JOBS'" >&2; exit 2 ;;
esac

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

missing_packages() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}

# The deb-src twin of every enabled "deb" stanza of the system's deb822 list: same URIs, suites,
# components and keyring. The system's file itself is never touched.
deb_src_entries() {
    [ -r "$SYSTEM_LIST" ] || die "$SYSTEM_LIST not found: cannot tell which archive to take sources from"
    awk 'BEGIN { RS = ""; FS = "\n" }
        {
            deb = 0; off = 0; body = ""
            for (i = 1; i <= NF; i++) {
                line = $i
                if (line ~ /^#/) continue
                if (line ~ /^Types:/) { if (line ~ /[ \t]deb([ \t]|$)/) deb = 1; continue }
                if (line ~ /^Enabled:[ \t]*(no|false)/) off = 1
                body = body line "\n"
            }
            if (deb && !off) printf "%sTypes: deb-src\n%s", (n++ ? "\n" : ""), body
        }' "$SYSTEM_LIST"
}

# "name version" of each source package, as apt-get source would fetch it now.
source_versions() {
    apt-get source --print-uris --only-source "${SOURCES[@]}" 2>/dev/null |
        awk '$2 ~ /\.dsc$/ { f = $2; sub(/\.dsc$/, "", f); i = index(f, "_"); print substr(f, 1, i - 1), substr(f, i + 1) }'
}

# Sets SOURCE_VERSIONS; true when apt knows every source package.
SOURCE_VERSIONS=""
have_all_sources() {
    SOURCE_VERSIONS="$(source_versions)"
    local got
    got="$(printf '%s\n' "$SOURCE_VERSIONS" | awk '{ print $1 }' | sort | tr '\n' ' ')"
    [ "$got" = "$(printf '%s\n' "${SOURCES[@]}" | sort | tr '\n' ' ')" ]
}

setup_system() {
    local missing
    missing="$(missing_packages "${PACKAGES[@]}")"
    local want
    want="$(deb_src_entries)"
    [ -n "$want" ] || die "no enabled deb entry in $SYSTEM_LIST"
    local update=0
    if [ ! -f "$SRC_LIST" ] || [ "$(cat "$SRC_LIST")" != "$want" ]; then
        say "writing $SRC_LIST (deb-src entries beside the system's)"
        printf '%s\n' "$want" | $SUDO tee "$SRC_LIST" >/dev/null
        update=1
    fi
    if [ -n "$missing" ] || [ "$update" = 1 ] || ! have_all_sources; then
        say "apt-get update"
        $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
    fi
    if [ -n "$missing" ]; then
        # shellcheck disable=SC2086
        say "installing:" $missing
        # shellcheck disable=SC2086
        $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >&2
    fi
    have_all_sources || die "apt-get source cannot find all of: ${SOURCES[*]}"
}

# Everything the prefix depends on, one line each; its hash is the key.
manifest() {
    echo "script $(sha256sum "$SCRIPT" | cut -d' ' -f1)"
    local p
    for p in "${TOOL_PACKAGES[@]}" "${HEADER_PACKAGES[@]}"; do
        echo "package $p $(dpkg-query -W -f='${Version}' "$p" 2>/dev/null || echo none)"
    done
    printf '%s\n' "$SOURCE_VERSIONS" | sed 's/^/source /'
}

if [ "$PRINT_PREFIX" = 1 ]; then
    if [ -n "$(missing_packages "${PACKAGES[@]}")" ] || ! have_all_sources; then
        die "not set up yet (packages or the deb-src entry missing): run scripts/build-web-deps.sh once"
    fi
else
    setup_system
fi
MANIFEST="$(manifest)"
EM_VERSION="$(dpkg-query -W -f='${Version}' emscripten | sed 's/[~+-].*//')"
KEY="em${EM_VERSION}-$(printf '%s\n' "$MANIFEST" | sha256sum | cut -c1-16)"
PREFIX="$ROOT/$KEY"
if [ "$PRINT_PREFIX" = 1 ]; then
    echo "$PREFIX"
    exit 0
fi

reuse_if_built() {
    if [ -f "$PREFIX/web-libs.cmake" ]; then
        say "reused $PREFIX"
        echo "$PREFIX"
        exit 0
    fi
}
reuse_if_built

mkdir -p "$ROOT"
# One build at a time per cache: a second run waits, then finds the first one's prefix.
exec 9>"$ROOT/.lock"
if ! flock -n 9; then
    say "another build holds $ROOT/.lock; waiting for it"
    flock 9
fi
reuse_if_built
# Left by a build that was stopped: never used, removed here under the lock.
rm -rf "$ROOT"/.build-*
WORK="$(mktemp -d "$ROOT/.build-$KEY.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
STAGE="$WORK/prefix"
LOGS="$ROOT/logs"
mkdir -p "$STAGE" "$WORK/src" "$WORK/build" "$LOGS"
rm -f "$LOGS"/*.log

# emscripten's own JavaScript tools need Debian's node modules, and the node here runs
# emscripten's output only without its experimental fetch (CMake may run test programs in it).
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
export NODE_OPTIONS="--no-experimental-fetch${NODE_OPTIONS:+ $NODE_OPTIONS}"
export EM_PKG_CONFIG_PATH="$STAGE/lib/pkgconfig"
# Source paths in the objects are relative to the package's folder, not this temporary one.
MAP="-ffile-prefix-map=$WORK/src/="
CFLAGS_REL="-O2 -DNDEBUG $MAP"
CXXFLAGS_REL="-O2 -DNDEBUG -fexceptions $MAP"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
START_ALL="$(now)"
mkdir -p "$WORK/times"
# took NAME START: records how long NAME took (lanes run in subshells, so in a file).
took() {
    local seconds
    seconds="$(elapsed "$2")"
    printf '%-14s %6s s\n' "$1" "$seconds" >"$WORK/times/$1"
    say "$1 took $seconds s"
}

# run LOG CMD...: runs CMD with its output in LOG; on failure shows the log's tail and stops.
run() {
    local log="$1"
    shift
    if ! "$@" >>"$log" 2>&1; then
        echo "build-web-deps: failed: $*" >&2
        tail -n 40 "$log" >&2
        die "see $log"
    fi
}

version_of() { printf '%s\n' "$MANIFEST" | awk -v n="$1" '$1 == "source" && $2 == n { print $3 }'; }

fetch_sources() {
    local t
    t="$(now)"
    mkdir -p "$ROOT/sources"
    say "fetching sources: ${SOURCES[*]}"
    (cd "$ROOT/sources" && run "$LOGS/fetch.log" apt-get source --download-only --only-source \
        -o APT::Sandbox::User="$(id -un)" "${SOURCES[@]}")
    local name version dsc
    for name in "${SOURCES[@]}"; do
        version="$(version_of "$name")"
        dsc="$ROOT/sources/${name}_${version}.dsc"
        [ -f "$dsc" ] || die "apt-get source left no $dsc"
        run "$LOGS/fetch.log" dpkg-source -x "$dsc" "$WORK/src/$name"
    done
    # Keep only the files of the versions in use.
    local keep f
    keep="$(for name in "${SOURCES[@]}"; do
        dsc="${name}_$(version_of "$name").dsc"
        echo "$dsc"
        awk '/^Files:/ { f = 1; next } /^[^ ]/ { f = 0 } f { print $3 }' "$ROOT/sources/$dsc"
    done)"
    for f in "$ROOT"/sources/*; do
        printf '%s\n' "$keep" | grep -qxF "$(basename "$f")" || rm -f "$f"
    done
    took sources "$t"
}

# cmake_build NAME SRC-DIR [TARGET...] -- [CMAKE-ARGS...]: configures with emcmake and builds TARGETs
# (all when none are given), then installs into the stage unless TARGETs were given.
cmake_build() {
    local name="$1" src="$2"
    shift 2
    local targets=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do targets+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    local b="$WORK/build/$name" log="$LOGS/$name.log"
    run "$log" emcmake cmake -S "$src" -B "$b" -G Ninja -Wno-dev \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$STAGE" \
        -DCMAKE_PREFIX_PATH="$STAGE" \
        -DCMAKE_FIND_ROOT_PATH="$STAGE" \
        -DCMAKE_INSTALL_LIBDIR=lib \
        -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_C_FLAGS_RELEASE="$CFLAGS_REL" \
        -DCMAKE_CXX_FLAGS_RELEASE="$CXXFLAGS_REL" \
        "$@"
    if [ ${#targets[@]} -gt 0 ]; then
        run "$log" cmake --build "$b" -j "$JOBS" --target "${targets[@]}"
    else
        run "$log" cmake --build "$b" -j "$JOBS"
        run "$log" cmake --install "$b"
    fi
}

build_zlib() {
    local s="$WORK/src/zlib" log="$LOGS/zlib.log"
    # zlib's own configure: its CMake build always links the example programs too.
    (cd "$s" && run "$log" env CFLAGS="$CFLAGS_REL" emconfigure ./configure --static --prefix="$STAGE" &&
        run "$log" emmake make -j "$JOBS" install)
}

build_libpng1_6() {
    cmake_build libpng1.6 "$WORK/src/libpng1.6" -- \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$STAGE" -DSKIP_INSTALL_PROGRAMS=ON
}

build_libjpeg_turbo() {
    local s="$WORK/src/libjpeg-turbo" b="$WORK/build/libjpeg-turbo"
    # CMake's check_type_size measures size_t wrongly under emcmake: it is 4 on wasm32.
    cmake_build libjpeg-turbo "$s" jpeg-static turbojpeg-static -- \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=ON -DWITH_SIMD=OFF -DWITH_JAVA=OFF \
        -DWITH_FUZZ=OFF -DCMAKE_SIZEOF_VOID_P=4 -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DSIZEOF_SIZE_T=4 \
        -DCMAKE_INSTALL_LIBDIR="$STAGE/lib"
    grep -q '#define SIZEOF_SIZE_T  *4' "$b/jconfigint.h" ||
        die "libjpeg-turbo: jconfigint.h does not say size_t is 4 bytes"
    # Its install rules also want the command-line tools; the libraries need only these files.
    install -d "$STAGE/lib/pkgconfig" "$STAGE/include"
    install -m 644 "$b/libjpeg.a" "$b/libturbojpeg.a" "$STAGE/lib/"
    install -m 644 "$b/pkgscripts/libjpeg.pc" "$b/pkgscripts/libturbojpeg.pc" "$STAGE/lib/pkgconfig/"
    install -m 644 "$b/jconfig.h" "$s/jerror.h" "$s/jmorecfg.h" "$s/jpeglib.h" "$s/turbojpeg.h" \
        "$STAGE/include/"
}

build_freetype() {
    cmake_build freetype "$WORK/src/freetype" -- \
        -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON \
        -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON
}

build_harfbuzz() {
    # No threads: HarfBuzz's locks compile to nothing, and no -pthread reaches its .pc file.
    # Its link checks of FreeType's functions need FreeType's own dependencies.
    cmake_build harfbuzz "$WORK/src/harfbuzz" -- \
        -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF \
        -DHB_HAVE_GRAPHITE2=OFF -DHB_HAVE_INTROSPECTION=OFF -DHB_BUILD_UTILS=OFF \
        -DHB_BUILD_SUBSET=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Threads=ON \
        -DCMAKE_C_FLAGS="-DHB_NO_MT" -DCMAKE_CXX_FLAGS="-DHB_NO_MT" \
        -DCMAKE_EXE_LINKER_FLAGS="$STAGE/lib/libpng16.a $STAGE/lib/libz.a"
    grep -q '^HAVE_FT_GET_VAR_BLEND_COORDINATES:INTERNAL=1' "$WORK/build/harfbuzz/CMakeCache.txt" ||
        die "harfbuzz: its configure did not find FreeType's functions (see $LOGS/harfbuzz.log)"
}

build_libsndfile() {
    cmake_build libsndfile "$WORK/src/libsndfile" -- \
        -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
        -DBUILD_TESTING=OFF -DBUILD_REGTEST=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF \
        -DENABLE_PACKAGE_CONFIG=ON -DINSTALL_PKGCONFIG_MODULE=ON \
        -DCMAKE_DISABLE_FIND_PACKAGE_ALSA=ON -DCMAKE_DISABLE_FIND_PACKAGE_SQLite3=ON
}

build_googletest() {
    cmake_build googletest "$WORK/src/googletest" -- \
        -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON
}

build_opencv() {
    # Only the modules the tracker uses; no threads, no optional accelerators, no codecs; the
    # universal intrinsics on wasm SIMD. Debian's source has no 3rdparty/: zlib is the one above.
    local off=()
    local w
    for w in IPP TBB OPENCL OPENMP EIGEN LAPACK ITT PROTOBUF QUIRC ADE CAROTENE OPENVX VA VA_INTEL \
        CUDA VULKAN 1394 GTK QT V4L FFMPEG GSTREAMER JPEG PNG TIFF WEBP OPENJPEG JASPER OPENEXR \
        IMGCODEC_HDR IMGCODEC_SUNRASTER IMGCODEC_PXM IMGCODEC_PFM GDAL GDCM VTK HALIDE INF_ENGINE \
        NGRAPH ONNX TIMVX OBSENSOR PTHREADS_PF; do
        off+=("-DWITH_$w=OFF")
    done
    cmake_build opencv "$WORK/src/opencv" -- \
        -DCMAKE_C_FLAGS="-msimd128 -Wno-deprecated-declarations" \
        -DCMAKE_CXX_FLAGS="-msimd128 -Wno-deprecated-declarations" \
        -DCMAKE_C_FLAGS_RELEASE="-O3 -DNDEBUG $MAP" \
        -DCMAKE_CXX_FLAGS_RELEASE="-O3 -DNDEBUG -fexceptions $MAP" \
        -DBUILD_LIST=core,imgproc,features2d,calib3d,video,flann \
        -DCV_ENABLE_INTRINSICS=ON -DCPU_BASELINE= -DCPU_DISPATCH= -DENABLE_PIC=OFF \
        "${off[@]}" \
        -DBUILD_ZLIB=OFF -DZLIB_ROOT="$STAGE" \
        -DBUILD_TESTS=OFF -DBUILD_PERF_TESTS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF \
        -DBUILD_opencv_apps=OFF -DBUILD_JAVA=OFF -DBUILD_opencv_python2=OFF \
        -DBUILD_opencv_python3=OFF -DBUILD_opencv_js=OFF -DBUILD_opencv_world=OFF \
        -DBUILD_PACKAGE=OFF -DBUILD_ITT=OFF -DCV_TRACE=OFF -DOPENCV_GENERATE_PKGCONFIG=OFF \
        -DPARALLEL_ENABLE_PLUGINS=OFF -DOPENCV_ENABLE_NONFREE=OFF -DINSTALL_C_EXAMPLES=OFF \
        -DOPENCV_FORCE_3RDPARTY_BUILD=OFF
    grep -q '^CV_ENABLE_INTRINSICS:BOOL=ON' "$WORK/build/opencv/CMakeCache.txt" ||
        die "opencv: the universal intrinsics are off"
    # Cascades, suppressions and shell helpers: nothing the app links.
    rm -rf "$STAGE/share/opencv4" "$STAGE/bin/setup_vars_opencv4.sh"
}

# The host's header-only packages: headers, CMake packages and pkg-config files, so that the
# emscripten sysroot (which never searches /usr/include) finds them in the prefix.
install_headers() {
    local t log="$LOGS/headers.log"
    t="$(now)"
    local pkg f dest
    for pkg in "${HEADER_PACKAGES[@]}"; do
        while IFS= read -r f; do
            if [ ! -f "$f" ] || [ -L "$f" ]; then continue; fi
            case "$f" in
                /usr/include/*) dest="$STAGE/include/${f#/usr/include/}" ;;
                /usr/share/cmake/*) dest="$STAGE/share/cmake/${f#/usr/share/cmake/}" ;;
                /usr/share/pkgconfig/*.pc) dest="$STAGE/share/pkgconfig/${f##*/}" ;;
                *) continue ;;  # compiled host libraries and their files: not for wasm
            esac
            install -D -m 644 "$f" "$dest"
            echo "$pkg: $f" >>"$log"
        done < <(dpkg -L "$pkg")
    done
    # A header-only package's version file need not ask for the host's 64-bit pointers.
    for f in "$STAGE"/share/cmake/*/*ConfigVersion.cmake; do
        sed -i 's/OR "8" STREQUAL ""/OR TRUE/' "$f"
    done
    # The .pc files name /usr: make them name the prefix.
    for f in "$STAGE"/share/pkgconfig/*.pc; do
        # shellcheck disable=SC2016  # ${pcfiledir} is pkg-config's, not the shell's
        sed -i -e 's|^prefix=/usr$|prefix=${pcfiledir}/../..|' -e 's|-I/usr/include|-I${pcfiledir}/../../include|' "$f"
    done

    # Debian's tinygltf is a compiled library: build its one source file (the header with its
    # implementation, stb's image reader and writer kept private to it) for wasm.
    local tg_version b="$WORK/build/tinygltf"
    tg_version="$(dpkg-query -W -f='${Version}' libtinygltf-dev | sed 's/^[0-9]*://; s/[~+-].*//')"
    mkdir -p "$b" "$STAGE/lib/cmake/TinyGLTF" "$STAGE/lib/pkgconfig"
    cat >"$b/tiny_gltf.cc" <<'EOF'
#define TINYGLTF_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <tiny_gltf.h>
EOF
    # shellcheck disable=SC2086  # the flags are words
    run "$log" em++ -std=c++17 $CXXFLAGS_REL -w -I"$STAGE/include" -I"$STAGE/include/stb" \
        -c "$b/tiny_gltf.cc" -o "$b/tiny_gltf.o"
    run "$log" emar rcs "$STAGE/lib/libtinygltf.a" "$b/tiny_gltf.o"
    cat >"$STAGE/lib/cmake/TinyGLTF/TinyGLTFConfig.cmake" <<'EOF'
# TinyGLTF::TinyGLTF for WebAssembly: the host's header, compiled by scripts/build-web-deps.sh.
get_filename_component(_tinygltf_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET TinyGLTF::TinyGLTF)
    add_library(TinyGLTF::TinyGLTF STATIC IMPORTED)
    set_target_properties(TinyGLTF::TinyGLTF PROPERTIES
        IMPORTED_LOCATION "${_tinygltf_prefix}/lib/libtinygltf.a"
        INTERFACE_INCLUDE_DIRECTORIES "${_tinygltf_prefix}/include;${_tinygltf_prefix}/include/stb")
endif()
set(TinyGLTF_FOUND TRUE)
unset(_tinygltf_prefix)
EOF
    cat >"$b/version.cmake" <<EOF
include(CMakePackageConfigHelpers)
write_basic_package_version_file("$STAGE/lib/cmake/TinyGLTF/TinyGLTFConfigVersion.cmake"
    VERSION "$tg_version" COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
EOF
    run "$log" cmake -P "$b/version.cmake"
    cat >"$STAGE/lib/pkgconfig/tinygltf.pc" <<EOF
prefix=\${pcfiledir}/../..
includedir=\${prefix}/include
libdir=\${prefix}/lib

Name: TinyGLTF
Description: glTF loader and saver library (WebAssembly)
Version: $tg_version
Cflags: -I\${includedir} -I\${includedir}/stb
Libs: -L\${libdir} -ltinygltf
EOF
    # stb is used header-only here (the host's libstb is not for wasm).
    cat >"$STAGE/lib/pkgconfig/stb.pc" <<EOF
prefix=\${pcfiledir}/../..
includedir=\${prefix}/include/stb

Name: stb
Description: single-file image and audio processing libraries for C/C++ (headers only)
Version: 0.0
Cflags: -I\${includedir}
EOF
    took headers "$t"
}

# Makes the stage a prefix that works wherever it is moved: every path of the stage in a text
# file becomes one relative to that file; static linking needs the private dependencies too.
finish_prefix() {
    rm -rf "${STAGE:?}/bin" "$STAGE/share/man" "$STAGE/share/doc"
    local f rel
    for f in "$STAGE"/lib/pkgconfig/*.pc "$STAGE"/share/pkgconfig/*.pc; do
        [ -f "$f" ] || continue
        sed -i "s|$STAGE|\${pcfiledir}/../..|g" "$f"
        # Static libraries only: what is private to a shared library is needed by whoever links.
        awk '
            /^Requires\.private:/ { rp = rp " " substr($0, 19); next }
            /^Libs\.private:/ { lp = lp " " substr($0, 15); next }
            { lines[++n] = $0 }
            END {
                for (i = 1; i <= n; i++) {
                    line = lines[i]
                    if (line ~ /^Requires:/ && rp != "") { line = line (line ~ /:$/ ? "" : ",") rp; rp = "" }
                    if (line ~ /^Libs:/ && lp != "") { line = line lp; lp = "" }
                    print line
                }
                if (rp != "") print "Requires:" rp
                if (lp != "") print "Libs:" lp
            }' "$f" | sed -E 's/,[[:space:]]*$//; s/[[:space:]]+$//' >"$f.new"
        mv "$f.new" "$f"
    done
    # Every module's -I and -L folders lie in the prefix and exist.
    local m flag dir
    for f in "$STAGE"/lib/pkgconfig/*.pc "$STAGE"/share/pkgconfig/*.pc; do
        m="$(basename "$f" .pc)"
        for flag in $(PKG_CONFIG_LIBDIR="$STAGE/lib/pkgconfig:$STAGE/share/pkgconfig" \
            pkg-config --cflags-only-I --libs-only-L "$m"); do
            dir="$(realpath -m "${flag:2}")"
            case "$dir" in "$STAGE"/*) [ -d "$dir" ] && continue ;; esac
            die "$m.pc names $flag, which is not a folder of the prefix"
        done
    done
    while IFS= read -r f; do
        rel="$(realpath --relative-to="$(dirname "$f")" "$STAGE")"
        sed -i "s|$STAGE|\${CMAKE_CURRENT_LIST_DIR}/$rel|g" "$f"
    done < <(grep -rlF "$STAGE" "$STAGE" --include='*.cmake' || true)
    local left
    left="$(grep -rlIF "$STAGE" "$STAGE" || true)"
    [ -z "$left" ] || die "paths of the temporary build are left in: $left"
    if grep -lE '(^|[ ])-l?pthread' "$STAGE"/lib/pkgconfig/*.pc "$STAGE"/share/pkgconfig/*.pc; then
        die "a library asks for threads (above); the web build has none"
    fi

    cat >"$STAGE/web-libs.cmake" <<'EOF'
# The WebAssembly libraries of this prefix (made by scripts/build-web-deps.sh), for a build
# configured with emcmake: include() this file, then find_package(OpenCV), find_package(GTest),
# find_package(nlohmann_json), find_package(glm), find_package(TinyGLTF) and
# pkg_check_modules(... sndfile freetype2 harfbuzz libpng libturbojpeg zlib) find them here.
# The libraries are static and built with -fexceptions (link with it too); OpenCV with
# -msimd128 (so the app needs wasm SIMD), all without threads.
get_filename_component(MORVANTA_WEB_LIBS_PREFIX "${CMAKE_CURRENT_LIST_DIR}" ABSOLUTE)
list(PREPEND CMAKE_PREFIX_PATH "${MORVANTA_WEB_LIBS_PREFIX}")
list(PREPEND CMAKE_FIND_ROOT_PATH "${MORVANTA_WEB_LIBS_PREFIX}")
list(REMOVE_DUPLICATES CMAKE_PREFIX_PATH)
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
# pkg-config sees this prefix's files and nothing of the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${MORVANTA_WEB_LIBS_PREFIX}/lib/pkgconfig:${MORVANTA_WEB_LIBS_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
EOF
    {
        echo "# What this prefix was built from (its hash is the folder's name)."
        printf '%s\n' "$MANIFEST"
    } >"$STAGE/web-libs.manifest"
}

build_one() {
    local t
    t="$(now)"
    say "building $1 $(version_of "$1")"
    "build_${1//[.-]/_}"
    took "$1" "$t"
}

fetch_sources
build_one zlib
# Two lanes: OpenCV (the longest, needing only zlib) beside the rest, so that one lane's
# single-threaded configure steps overlap the other's compiling.
(build_one opencv) &
opencv_lane=$!
(for name in libpng1.6 freetype harfbuzz libjpeg-turbo libsndfile googletest; do build_one "$name"; done
    install_headers) &
other_lane=$!
failed=0
wait "$opencv_lane" || failed=1
wait "$other_lane" || failed=1
[ "$failed" = 0 ] || die "a library did not build (logs in $LOGS)"
finish_prefix
mv "$STAGE" "$PREFIX"
say "built $PREFIX in $(elapsed "$START_ALL") s ($JOBS jobs), each step:"
for name in sources "${SOURCES[@]}" headers; do say "  $(cat "$WORK/times/$name")"; done
echo "$PREFIX"
