#!/usr/bin/env bash
# Installs every Debian package the build, the app and the tests need.
# Run as root on Debian 12 (or with sudo available). The Mesa drivers are named explicitly:
# --no-install-recommends would leave them out, and without them no GL context can be made.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PACKAGES=(
    build-essential cmake ninja-build pkg-config clang-format
    libgtest-dev libgmock-dev libbenchmark-dev
    nlohmann-json3-dev libglm-dev libtinygltf-dev libstb-dev libmeshoptimizer-dev
    libsndfile1-dev libsdl2-dev libegl-dev libgles-dev
    libopencv-dev opencv-doc libturbojpeg0-dev libpng-dev libglib2.0-dev
    libcairo2-dev fonts-dejavu-core
    clang libclang-rt-14-dev
    libfreetype-dev libharfbuzz-dev libfontconfig-dev fonts-sil-andika fonts-comfortaa
    python3-fonttools
    libegl-mesa0 libgl1-mesa-dri libgles2 xvfb xauth
)
missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
