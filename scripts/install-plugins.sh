#!/usr/bin/env bash
# Copies the built plug-ins into the user's plug-in folders (~/.vst3, ~/.lv2), or with
# --uninstall removes the copies it put there, and nothing else.
#   scripts/install-plugins.sh [BUILD_DIR]     (default build/release)
#   scripts/install-plugins.sh --uninstall
set -euo pipefail
uri="https://kestrune.example/plugins/tarnowick"
lv2_copy="$HOME/.lv2/Tarnowick.lv2"
vst3_copy="$HOME/.vst3/Tarnowick.vst3"

# A bundle is ours when it carries our plug-in: the LV2 description names our URI, the VST3
# holds our module.
is_our_lv2() { [ -f "$1/manifest.ttl" ] && grep -qF "<$uri>" "$1/manifest.ttl"; }
is_our_vst3() { [ -f "$1/Contents/x86_64-linux/Tarnowick.so" ] || [ -f "$1/Contents/$(uname -m)-linux/Tarnowick.so" ]; }

if [ "${1:-}" = "--uninstall" ]; then
    removed=0
    if [ -d "$lv2_copy" ]; then
        if is_our_lv2 "$lv2_copy"; then
            rm -rf "$lv2_copy"; echo "install-plugins: removed $lv2_copy"; removed=1
        else
            echo "install-plugins: left $lv2_copy alone: it is not this plug-in" >&2
        fi
    fi
    if [ -d "$vst3_copy" ]; then
        if is_our_vst3 "$vst3_copy"; then
            rm -rf "$vst3_copy"; echo "install-plugins: removed $vst3_copy"; removed=1
        else
            echo "install-plugins: left $vst3_copy alone: it is not this plug-in" >&2
        fi
    fi
    [ "$removed" = 1 ] || echo "install-plugins: no installed copy in ~/.lv2 or ~/.vst3"
    # The music folder as the plug-in finds it: the user's XDG_MUSIC_DIR, or ~/Music.
    music="$HOME/Music"
    dirs="${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs"
    if [ -f "$dirs" ]; then
        named=$(sed -n 's/^XDG_MUSIC_DIR="\(.*\)"$/\1/p' "$dirs" | tail -n 1)
        [ -n "$named" ] && music=${named//\$HOME/$HOME}
    fi
    echo "install-plugins: your presets stay in $music/Kestrune/Tarnowick,"
    echo "install-plugins: the editor's settings in ${XDG_CONFIG_HOME:-$HOME/.config} (folder \"Kestrune Data\"),"
    echo "install-plugins: the Standalone's audio settings in $HOME/.config/Tarnowick.settings; delete them by hand if you wish."
    exit 0
fi

build_dir=${1:-build/release}
artefacts="$build_dir/plugin/Tarnowick_artefacts/Release"

for bundle in "$artefacts/VST3/Tarnowick.vst3" "$artefacts/LV2/Tarnowick.lv2"; do
    [ -d "$bundle" ] || { echo "install-plugins: $bundle is not built" >&2; exit 1; }
done

mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$vst3_copy" "$lv2_copy"
cp -r "$artefacts/VST3/Tarnowick.vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/Tarnowick.lv2" "$HOME/.lv2/"
echo "install-plugins: installed $vst3_copy and $lv2_copy (remove them with $0 --uninstall)"
