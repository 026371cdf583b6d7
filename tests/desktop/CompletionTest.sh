#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The completion as bash runs it at a Tab, against what kemoctl --help lists.
set -uo pipefail
completion=$1
kemoctl=$2
# shellcheck source=/dev/null
source "$completion"

completion_function=_kemoctl
# shellcheck source=CompletionHarness.sh
source "${BASH_SOURCE[0]%/*}/CompletionHarness.sh"

# Every command of kemoctl --help, in its order, and nothing else.
commands=$("$kemoctl" --help | sed -n '/^commands:/,$p' | sed -n 's/^  \([a-z]\+\).*/\1/p' | xargs)
if [[ -z $commands ]]; then
    echo "kemoctl --help lists no commands" >&2
    exit 1
fi
expect "$commands" kemoctl ""
expect "$commands" kemoctl --emulated /somewhere --codepage=949 ""

# Options, and every option kemoctl --help names is offered.
offered=$(complete_line kemoctl --)
for option in $("$kemoctl" --help | sed -n '1,/^$/p' | grep -o -- '--[a-z]\+' | sort -u); do
    [[ " $offered " == *" $option "* ]] || {
        echo "option $option is not offered" >&2
        failures=$((failures + 1))
    }
done

expect "C D" kemoctl df ""
expect "C D" kemoctl --trace=t.txt format ""
expect "" kemoctl format C ""
expect "1250 1251 1252 1254" kemoctl --codepage 125
expect "1250 1251 1252 1254" kemoctl --codepage = 125

# PC paths complete as files where a PC path goes, and only there.
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
touch "$folder/memo.wav"
expect "$folder/memo.wav" kemoctl put "$folder/me"
expect "$folder/memo.wav" kemoctl get 'C:\VOICE\MEMO.WAV' "$folder/me"
expect "" kemoctl get "$folder/me"
# Several files to one target: every word of put, every word after the first of get.
expect "$folder/memo.wav" kemoctl put -r "$folder/x" "$folder/me"
expect "$folder/memo.wav" kemoctl get 'C:\A.WAV' 'C:\B.WAV' "$folder/me"
expect "--recursive --replace" kemoctl put --re
expect "$folder" kemoctl --emulated "${folder%/*}/${folder##*/}"
expect "--dry-run --delete-after" kemoctl import --d
expect "$folder" kemoctl import --to "${folder%/*}/${folder##*/}"

exit $((failures > 0))
