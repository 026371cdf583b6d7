#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# kemo-mount's completion as bash runs it at a Tab, against what kemo-mount --help lists.
set -uo pipefail
completion=$1
mount=$2
# shellcheck source=/dev/null
source "$completion"

completion_function=_kemo_mount
# shellcheck source=CompletionHarness.sh
source "${BASH_SOURCE[0]%/*}/CompletionHarness.sh"

# Every option kemo-mount --help names is offered.
offered=$(complete_line kemo-mount -)
for option in $("$mount" --help | sed -n 's/^  \(-[a-z-]*\).*/\1/p'); do
    [[ " $offered " == *" $option "* ]] || {
        echo "option $option is not offered" >&2
        failures=$((failures + 1))
    }
done

expect "1250 1251 1252 1254" kemo-mount --codepage 125
expect "1250 1251 1252 1254" kemo-mount --codepage = 125
expect "allow_other allow_root" kemo-mount -o allow

# The mount point and the emulated recorder are folders, never files.
here=$(mktemp -d)
trap 'rm -rf "$here"' EXIT
mkdir "$here/mnt"
touch "$here/mnt.txt"
expect "$here/mnt" kemo-mount "$here/mn"
expect "$here/mnt" kemo-mount --emulated "$here/mn"
expect "$here/mnt.txt" kemo-mount --trace "$here/mnt."

exit $((failures > 0))
