#!/usr/bin/env bash
# The main job on a fresh Debian 12 machine: install what is missing, build in Release,
# install the plug-ins for this user, show headless that they load, and render the demo.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release --target Tarnowick_All tarnowick-inspect tarnowick-render
./scripts/install-plugins.sh build/release

# What a host sees when it loads the installed VST3, and what an LV2 host finds.
build/release/tools/tarnowick-inspect "$HOME/.vst3/Tarnowick.vst3" | head -n 12
LV2_PATH="$HOME/.lv2:/usr/lib/lv2" lv2info "https://kestrune.example/plugins/tarnowick" | head -n 8

# The instrument playing its demo progression, rendered offline without display or sound card.
build/release/tools/tarnowick-render --demo --force tarnowick-demo.wav
