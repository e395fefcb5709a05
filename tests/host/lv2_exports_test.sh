#!/usr/bin/env bash
# The LV2 binary's dynamic symbol table defines lv2_descriptor and, since the editor lives
# in the same binary, lv2ui_descriptor; nothing else.
# Usage: lv2_exports_test.sh LV2_BINARY
set -uo pipefail
binary=$1

symbols=$(nm -D --defined-only "$binary" | awk '{ print $3 }' | grep -v '^$' | sort -u)
others=$(echo "$symbols" | grep -v -x -e 'lv2_descriptor' -e 'lv2ui_descriptor')

if ! echo "$symbols" | grep -q -x 'lv2_descriptor'; then
    echo "$binary does not export lv2_descriptor" >&2
    exit 1
fi

if [ -n "$others" ]; then
    echo "$binary exports $(echo "$others" | wc -l) more symbols, among them:" >&2
    echo "$others" | head -n 20 >&2
    exit 1
fi
echo "$binary exports only the LV2 descriptors"
