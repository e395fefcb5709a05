#!/usr/bin/env bash
# Copies the built plug-ins into the user's plug-in folders (~/.vst3, ~/.lv2).
set -euo pipefail
build_dir=${1:-build/release}
artefacts="$build_dir/plugin/Tarnowick_artefacts/Release"

for bundle in "$artefacts/VST3/Tarnowick.vst3" "$artefacts/LV2/Tarnowick.lv2"; do
    [ -d "$bundle" ] || { echo "install-plugins: $bundle is not built" >&2; exit 1; }
done

mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Tarnowick.vst3" "$HOME/.lv2/Tarnowick.lv2"
cp -r "$artefacts/VST3/Tarnowick.vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/Tarnowick.lv2" "$HOME/.lv2/"
echo "install-plugins: installed $HOME/.vst3/Tarnowick.vst3 and $HOME/.lv2/Tarnowick.lv2"
