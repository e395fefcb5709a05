#!/usr/bin/env bash
# The main job on a fresh Debian 12 machine: install what is missing, build in Release,
# install the plug-ins for this user, and show headless that the installed plug-in works.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release --target Tarnowick_All tarnowick-inspect
./scripts/install-plugins.sh build/release

# What a host sees when it loads the installed VST3.
build/release/tools/tarnowick-inspect "$HOME/.vst3/Tarnowick.vst3"

# What an LV2 host finds in the user's LV2 folder.
LV2_PATH="$HOME/.lv2:/usr/lib/lv2" lv2info "https://kestrune.example/plugins/tarnowick" | head -n 8
