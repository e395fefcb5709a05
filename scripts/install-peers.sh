#!/usr/bin/env bash
# Installs the peer synthesisers the peer benchmark plays beside ours (bench/PeerBenchmark.cpp).
# They are optional: nothing else in the build or the tests needs them. Safe to run again:
# it installs only what is missing. Without root it names what is missing and stops.
set -euo pipefail
source "$(dirname "$0")/install-packages.sh"

install_missing install-peers synthv1-lv2 padthv1-lv2 zynaddsubfx-lv2 calf-plugins mda-lv2
