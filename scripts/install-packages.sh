#!/usr/bin/env bash
# install_missing NAME PACKAGE...: installs the Debian packages not yet installed. Safe to run
# again. Without root it names what is missing and the apt-get line, and fails. Sourced by the
# install scripts; NAME prefixes its messages.
install_missing() {
    local name="$1"
    shift

    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done

    if [ ${#missing[@]} -eq 0 ]; then
        echo "$name: every package is installed"
        return 0
    fi

    if [ "$(id -u)" -ne 0 ]; then
        echo "$name: missing Debian packages: ${missing[*]}" >&2
        echo "$name: install them with: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        return 1
    fi

    echo "$name: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    echo "$name: done"
}
