#!/usr/bin/env bash
# Installs the Debian packages the build, the development platform and the tests need.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache
    qt6-base-dev qt6-base-private-dev libfontconfig-dev libpng-dev qcoro-qt6-dev qt6-image-formats-plugins libgl-dev
    libssl-dev openssl libqrencode-dev libcpp-httplib-dev libcurl4-openssl-dev
    clang libclang-rt-14-dev clang-format clang-tidy
    curl nginx-light oathtool zbar-tools desktop-file-utils
    fonts-dejavu-core fonts-inter xvfb xauth libxcb1-dev dbus-daemon dbus-bin valgrind
    at-spi2-core python3-gi gir1.2-atspi-2.0 python3-pyatspi
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo to add: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
