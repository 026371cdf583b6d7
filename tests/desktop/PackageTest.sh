#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages from the build tree and checks what they would install: each file
# in its package, stripped programs, the dependencies each package's own programs need, and
# lintian's verdict.
set -euo pipefail
build=$1
dpkg_deb=$2
id=$3
man_sources=$4
lintian=$5
file=$6

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || {
    cat "$out/cpack.log" >&2
    exit 1
}
declare -A deb
for package in kemo kemo-usb-rig; do
    deb[$package]=$(ls "$out/${package}"_*.deb 2>/dev/null) || {
        echo "no package $package: $(ls "$out")" >&2
        exit 1
    }
    "$dpkg_deb" -x "${deb[$package]}" "$out/$package"
done

failed=0
fail() {
    echo "$*" >&2
    failed=1
}

# Which package holds which file.
while read -r package path; do
    contents=$("$dpkg_deb" -c "${deb[$package]}" | awk '{ print $6 }' | sed 's|^\./|/|')
    grep -qxF "$path" <<<"$contents" || fail "$package lacks $path"
done <<EOT
kemo /usr/bin/KEMO
kemo /usr/bin/kemoctl
kemo /usr/bin/kemo-mount
kemo /usr/lib/kemo/KEMO
kemo /usr/lib/kemo/kemoctl
kemo /usr/lib/kemo/kemo-mount
kemo /usr/lib/kemo/drivers/kestrel.so
kemo /usr/lib/kemo/drivers/kestrel.inf
kemo /usr/lib/kemo/KEMO_def.txt
kemo /usr/lib/kemo/KEMO_eng.TXT
kemo /usr/lib/kemo/KEMO_kor.txt
kemo /usr/lib/kemo/KEMO_jpn.TXT
kemo /usr/lib/kemo/KEMO_rus.TXT
kemo /usr/lib/kemo/SYSTEM/SYSTEM.INI
kemo /usr/share/applications/$id.desktop
kemo /usr/share/metainfo/$id.metainfo.xml
kemo /usr/share/icons/hicolor/scalable/apps/$id.svg
kemo /usr/share/icons/hicolor/48x48/apps/$id.png
kemo /usr/share/icons/hicolor/256x256/apps/$id.png
kemo /usr/share/man/man1/KEMO.1.gz
kemo /usr/share/man/man1/kemoctl.1.gz
kemo /usr/share/man/man1/kemo-mount.1.gz
kemo /usr/share/bash-completion/completions/kemoctl
kemo /usr/share/bash-completion/completions/kemo-mount
kemo /usr/share/doc/kemo/copyright
kemo /usr/share/doc/kemo/changelog.gz
kemo /usr/lib/udev/rules.d/70-kemo-recorder.rules
kemo /usr/lib/systemd/user/kemo-import.service
kemo-usb-rig /usr/bin/kemo-usb-rig
kemo-usb-rig /usr/lib/kemo/kemo-usb-rig
kemo-usb-rig /usr/share/man/man1/kemo-usb-rig.1.gz
kemo-usb-rig /usr/share/doc/kemo-usb-rig/copyright
kemo-usb-rig /usr/share/doc/kemo-usb-rig/changelog.gz
EOT
[[ ! -e $out/kemo/usr/lib/kemo/kemo-usb-rig ]] || fail "kemo holds the test rig too"
# The import unit is shipped off: nothing in the package enables it.
if find "$out/kemo" -path '*.wants/*' | grep -q .; then
    fail "the package enables a unit: $(find "$out/kemo" -path '*.wants/*')"
fi

# The links in bin lead to the programs.
for program in KEMO kemoctl kemo-usb-rig; do
    package=kemo
    [[ $program != kemo-usb-rig ]] || package=kemo-usb-rig
    target=$(readlink "$out/$package/usr/bin/$program" || true)
    [[ $target == ../lib/kemo/$program ]] ||
        fail "/usr/bin/$program leads to '$target', not ../lib/kemo/$program"
done

# Man pages are compressed with gzip -9n: best compression (XFL 2), no file name (FLG bit 3)
# and no time (MTIME 0) in the header, so a rebuild gives the same bytes; each holds its page.
for package in kemo kemo-usb-rig; do
    while read -r page; do
        [[ $page == *.gz ]] || fail "man page not compressed: $page"
    done < <(find "$out/$package/usr/share/man" -type f)
done
for page in kemo/KEMO.1 kemo/kemoctl.1 kemo/kemo-mount.1 kemo-usb-rig/kemo-usb-rig.1; do
    packed=$out/${page%%/*}/usr/share/man/man1/${page#*/}.gz
    [[ -f $packed ]] || continue
    header=$(od -An -tx1 -N9 "$packed" | tr -d ' \n')
    if [[ ${header:0:6} != 1f8b08 || $((0x${header:6:2} & 8)) != 0 || ${header:8:8} != 00000000 ||
        ${header:16:2} != 02 ]]; then
        fail "$page.gz is not as gzip -9n writes it: header $header"
    fi
    gzip -dc "$packed" | cmp -s - "$man_sources/${page#*/}" ||
        fail "$page.gz does not hold $man_sources/${page#*/}"
done

# Every ELF file is stripped, the driver module included.
for package in kemo kemo-usb-rig; do
    while read -r path; do
        kind=$("$file" -b "$path")
        [[ $kind != ELF* || $kind == *", stripped" ]] || fail "not stripped: ${path#"$out"/}: $kind"
    done < <(find "$out/$package" -type f)
done

# Each package depends on what its own programs link: the test rig's umockdev stays with it.
kemo_depends=$("$dpkg_deb" -f "${deb[kemo]}" Depends)
for library in libqt6widgets6 libusb-1.0-0 libqt6svg6 libfuse3-3; do
    [[ $kemo_depends == *"$library"* ]] || fail "kemo's Depends lacks $library: $kemo_depends"
done
for library in umockdev libglib; do
    [[ $kemo_depends != *"$library"* ]] || fail "kemo depends on $library: $kemo_depends"
done
# What the programs run but do not link: fusermount3 for kemo-mount, notify-send for the import
# on plug-in.
kemo_recommends=$("$dpkg_deb" -f "${deb[kemo]}" Recommends)
for package in fuse3 libnotify-bin; do
    [[ $kemo_recommends == *"$package"* ]] || fail "kemo's Recommends lacks $package: $kemo_recommends"
done
rig_depends=$("$dpkg_deb" -f "${deb[kemo-usb-rig]}" Depends)
[[ $rig_depends == *libumockdev0* ]] || fail "kemo-usb-rig's Depends lacks libumockdev0: $rig_depends"

# lintian finds no error and no warning.
report=$("$lintian" --no-cfg --allow-root "${deb[@]}" 2>&1) || true
if grep -E '^(E|W): ' <<<"$report" >&2; then
    fail "lintian reports the errors and warnings above"
fi
[[ -z $report ]] || echo "$report"
exit $failed
