#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from the build tree and checks what it would install.
set -euo pipefail
build=$1
dpkg_deb=$2
id=$3
udev_dir=$4
man_sources=$5

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || {
    cat "$out/cpack.log" >&2
    exit 1
}
package=$(ls "$out"/*.deb)
contents=$("$dpkg_deb" -c "$package" | awk '{ print $6 }' | sed 's|^\./|/|')

missing=0
for path in \
    /usr/bin/KEMO /usr/bin/kemoctl /usr/bin/kemo-usb-rig \
    /usr/lib/kemo/KEMO /usr/lib/kemo/kemoctl /usr/lib/kemo/kemo-usb-rig \
    /usr/lib/kemo/drivers/kestrel.so /usr/lib/kemo/drivers/kestrel.inf \
    /usr/lib/kemo/KEMO_def.txt /usr/lib/kemo/KEMO_eng.TXT /usr/lib/kemo/KEMO_kor.txt \
    /usr/lib/kemo/KEMO_jpn.TXT /usr/lib/kemo/KEMO_rus.TXT \
    /usr/lib/kemo/SYSTEM/SYSTEM.INI \
    "/usr/share/applications/$id.desktop" \
    "/usr/share/metainfo/$id.metainfo.xml" \
    "/usr/share/icons/hicolor/scalable/apps/$id.svg" \
    "/usr/share/icons/hicolor/48x48/apps/$id.png" \
    "/usr/share/icons/hicolor/256x256/apps/$id.png" \
    /usr/share/man/man1/KEMO.1.gz /usr/share/man/man1/kemoctl.1.gz \
    /usr/share/man/man1/kemo-usb-rig.1.gz \
    /usr/share/bash-completion/completions/kemoctl \
    /usr/share/doc/kemo/LICENSE \
    "$udev_dir/rules.d/70-kemo-recorder.rules" \
    /usr/lib/systemd/user/kemo-import.service; do
    if ! grep -qxF "$path" <<<"$contents"; then
        echo "missing: $path" >&2
        missing=1
    fi
done

# The import unit is shipped off: nothing in the package enables it.
if grep -q '\.wants/' <<<"$contents"; then
    echo "the package enables a unit: $(grep '\.wants/' <<<"$contents")" >&2
    missing=1
fi

# The links in bin lead to the programs.
links=$("$dpkg_deb" -c "$package" | awk '$1 ~ /^l/ { print $6, $8 }')
for program in KEMO kemoctl; do
    grep -qxF "./usr/bin/$program ../lib/kemo/$program" <<<"$links" || {
        echo "/usr/bin/$program does not lead to /usr/lib/kemo/$program" >&2
        missing=1
    }
done

# Man pages are compressed with gzip -9n: best compression (XFL 2), no file name (FLG bit 3)
# and no time (MTIME 0) in the header, so a rebuild gives the same bytes; each holds its page.
while read -r page; do
    [[ $page == *.gz ]] || {
        echo "man page not compressed: $page" >&2
        missing=1
    }
done < <(grep '^/usr/share/man/.*[^/]$' <<<"$contents")
"$dpkg_deb" -x "$package" "$out/root"
for page in KEMO.1 kemoctl.1 kemo-usb-rig.1; do
    packed=$out/root/usr/share/man/man1/$page.gz
    [[ -f $packed ]] || continue
    header=$(od -An -tx1 -N9 "$packed" | tr -d ' \n')
    if [[ ${header:0:6} != 1f8b08 || $((0x${header:6:2} & 8)) != 0 || ${header:8:8} != 00000000 ||
        ${header:16:2} != 02 ]]; then
        echo "$page.gz is not as gzip -9n writes it: header $header" >&2
        missing=1
    fi
    if ! gzip -dc "$packed" | cmp -s - "$man_sources/$page"; then
        echo "$page.gz does not hold $man_sources/$page" >&2
        missing=1
    fi
done

depends=$("$dpkg_deb" -f "$package" Depends)
for library in libqt6widgets6 libusb-1.0-0 libqt6svg6; do
    [[ $depends == *"$library"* ]] || {
        echo "Depends lacks $library: $depends" >&2
        missing=1
    }
done
exit $missing
