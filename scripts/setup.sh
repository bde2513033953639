#!/usr/bin/env bash
# Installs what the build, the program and the tests need, when it is missing (Debian 12).
# "ardour" is the real host of the host tests (its headless Lua session tool and VST3 scanner).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache juce-modules-source
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev
    libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libcurl4-openssl-dev libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libgmock-dev xvfb xauth x11-utils xdotool libxtst-dev python3
    fonts-dejavu-core
    ardour
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
