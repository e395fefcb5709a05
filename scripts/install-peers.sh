#!/usr/bin/env bash
# Installs the peer synthesisers the peer benchmark plays beside ours (bench/PeerBenchmark.cpp).
# They are optional: nothing else in the build or the tests needs them. Safe to run again:
# it installs only what is missing. Without root it names what is missing and stops.
set -euo pipefail

packages=(
    synthv1-lv2 padthv1-lv2 zynaddsubfx-lv2 calf-plugins mda-lv2
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-peers: every package is installed"
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "install-peers: missing Debian packages: ${missing[*]}" >&2
    echo "install-peers: install them with: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi

echo "install-peers: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "install-peers: done"
