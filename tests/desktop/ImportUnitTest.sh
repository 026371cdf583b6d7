#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The import unit starts with the device the udev rule names, and only once enabled: the rule
# names the device and wants nothing itself; the unit is wanted by that device when enabled.
set -uo pipefail
rule=$1
unit=$2

failures=0
fail() {
    echo "$1" >&2
    failures=$((failures + 1))
}

alias=$(grep -o 'ENV{SYSTEMD_ALIAS}+="[^"]*"' "$rule" | sed 's/.*="\(.*\)"/\1/')
[[ -n $alias ]] || fail "the rule gives the recorder no device name"
# systemd's path escaping, for a path of plain letters: the slashes become dashes.
[[ $alias =~ ^(/[a-z]+)+$ ]] || fail "the device name $alias needs escaping"
device="${alias#/}"
device="${device//\//-}.device"

grep -q 'SYSTEMD_USER_WANTS\|SYSTEMD_WANTS' "$rule" && fail "the rule starts units by itself"
grep -qxF "WantedBy=$device" "$unit" || fail "the unit is not wanted by $device"
grep -qxF "After=$device" "$unit" || fail "the unit does not wait for $device"
grep -q '^ExecStart=kemoctl import --notify$' "$unit" || fail "the unit does not run the import"
exit $((failures > 0))
