#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need. Safe to run again:
# it installs only what is missing. Without root it names what is missing and stops.
set -euo pipefail
source "$(dirname "$0")/install-packages.sh"

# ardour brings ardour7-lua, Ardour's own Lua session tool, with which a test drives it headless.
install_missing install-deps \
    build-essential cmake pkg-config ccache git \
    juce-modules-source lv2-dev \
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev \
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev \
    libgtest-dev libgmock-dev libbenchmark-dev libebur128-dev libcli11-dev \
    lilv-utils sordi jalv jackd2 ardour xvfb xauth x11-utils imagemagick \
    fonts-dejavu-core python3-fonttools \
    valgrind
