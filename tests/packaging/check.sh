#!/usr/bin/env bash
# One check of the install or the package: check.sh CHECK BUILD_DIR SOURCE_DIR WORK_DIR
#   install   installs the build into WORK_DIR/prefix (the others except deb read it)
#   files     every file the install promises is there, the core's files only when asked for
#   desktop   both desktop entries pass desktop-file-validate and say what the menu needs
#   metainfo  both metainfo files pass appstreamcli validate --no-net
#   mime      the installed file type names saved archives by name in any case and by content
#   dev       the core's libraries and headers, installed on request, build a program that saves an archive
#   licence   the copyright file and both metainfo files state the licence of LICENSE, with its holder
#   deb       the Debian package builds, lists the files, depends on the fonts, and lintian finds no error
# Environment: KORRABIN_ID, KORRABIN_PACKAGE, KORRABIN_MIME_TYPE, KORRABIN_INSTALL_DEV, SAVE_ARCHIVE, CXX.
set -euo pipefail
check=$1 build=$2 source=$3 work=$4
prefix=$work/prefix
mosvane=$KORRABIN_ID.Mosvane
luvesk=$KORRABIN_ID.Luvesk
sizes=(16 32 48 64 128 256)
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Paths, relative to the prefix, of everything the install puts in place for the programs.
installed_files() {
    echo bin/mosvane bin/luvesk bin/tia share/man/man1/tia.1.gz share/bash-completion/completions/tia
    echo "share/applications/$mosvane.desktop" "share/applications/$luvesk.desktop"
    echo "share/metainfo/$mosvane.metainfo.xml" "share/metainfo/$luvesk.metainfo.xml"
    echo "share/mime/packages/$mosvane.xml"
    for size in "${sizes[@]}"; do echo "share/icons/hicolor/${size}x$size/apps/$KORRABIN_ID.png"; done
    echo share/man/man1/mosvane.1.gz share/man/man1/luvesk.1.gz
    echo "share/doc/$KORRABIN_PACKAGE/copyright" "share/doc/$KORRABIN_PACKAGE/changelog.gz"
}

# The value of KEY in a desktop entry.
entry() { sed -n "s/^$2=//p" "$1"; }

case $check in
install)
    rm -rf "$prefix"
    cmake --install "$build" --prefix "$prefix" >/dev/null
    ;;

files)
    for file in $(installed_files); do
        [ -f "$prefix/$file" ] || fail "$file is not installed"
    done
    for program in mosvane luvesk; do
        [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
    done
    for size in "${sizes[@]}"; do
        icon=$prefix/share/icons/hicolor/${size}x$size/apps/$KORRABIN_ID.png
        [ -f "$icon" ] && { file -b "$icon" | grep -q "^PNG image data, $size x $size," || fail "$icon: $(file -b "$icon")"; }
    done
    for gz in share/man/man1/mosvane.1.gz share/man/man1/luvesk.1.gz "share/doc/$KORRABIN_PACKAGE/changelog.gz"; do
        gzip -t "$prefix/$gz" || fail "$gz is not gzip data"
    done
    core=$(cd "$prefix" && find . -name 'libtiles.a' -o -name 'libraster.a' -o -name tiles.h)
    if [ "$KORRABIN_INSTALL_DEV" = 1 ]; then
        [ -n "$core" ] || fail "KORRABIN_INSTALL_DEV is on but the core is not installed"
    else
        [ -z "$core" ] || fail "the core is installed without being asked for: $core"
    fi
    ;;

desktop)
    for id in "$mosvane" "$luvesk"; do
        file=$prefix/share/applications/$id.desktop
        out=$(desktop-file-validate "$file" 2>&1) || fail "desktop-file-validate $id.desktop: $out"
        echo "$id.desktop: ${out:-valid}"
        for key in 'Name' 'Name\[zh_TW\]' 'Name\[zh_CN\]' 'Comment' 'Comment\[zh_TW\]' 'Comment\[zh_CN\]' \
                   'GenericName\[zh_CN\]' 'Categories'; do
            [ -n "$(entry "$file" "$key")" ] || fail "$id.desktop has no $key"
        done
        icon=$(entry "$file" Icon)
        [ -f "$prefix/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "$id.desktop names icon '$icon', not installed"
    done
    file=$prefix/share/applications/$mosvane.desktop
    [ "$(entry "$file" Exec)" = "mosvane %f" ] || fail "editor's Exec is '$(entry "$file" Exec)'"
    [ "$(entry "$file" MimeType)" = "$KORRABIN_MIME_TYPE;" ] || fail "editor's MimeType is '$(entry "$file" MimeType)'"
    [ "$(entry "$prefix/share/applications/$luvesk.desktop" Exec)" = luvesk ] || fail "demo's Exec"
    # The instance part of the windows' WM_CLASS, which is how an X desktop finds their entry.
    [ "$(entry "$file" StartupWMClass)" = mosvane ] || fail "editor's StartupWMClass"
    [ "$(entry "$prefix/share/applications/$luvesk.desktop" StartupWMClass)" = luvesk ] || fail "demo's StartupWMClass"
    ;;

metainfo)
    for id in "$mosvane" "$luvesk"; do
        file=$prefix/share/metainfo/$id.metainfo.xml
        out=$(appstreamcli validate --no-net --no-color "$file" 2>&1) || fail "appstreamcli validate $id: $out"
        echo "$id.metainfo.xml: $out"
        grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$file" || fail "$id: launchable"
        grep -q '<content_rating type="oars-1.1"' "$file" || fail "$id: content rating"
        grep -q '<release version=' "$file" || fail "$id: release"
        grep -q '<screenshot type="default">' "$file" || fail "$id: screenshot"
        for lang in zh-TW zh-CN; do
            for tag in name summary; do
                grep -q "<$tag xml:lang=\"$lang\">" "$file" || fail "$id: no $tag in $lang"
            done
        done
    done
    grep -q "<binary>mosvane</binary>" "$prefix/share/metainfo/$mosvane.metainfo.xml" || fail "editor's binary"
    grep -q "<mediatype>$KORRABIN_MIME_TYPE</mediatype>" "$prefix/share/metainfo/$mosvane.metainfo.xml" ||
        fail "editor's media type"
    grep -q "<binary>luvesk</binary>" "$prefix/share/metainfo/$luvesk.metainfo.xml" || fail "demo's binary"
    ;;

mime)
    files=$work/mime
    rm -rf "$files" && mkdir -p "$files/home"
    update-mime-database "$prefix/share/mime" >/dev/null
    "$SAVE_ARCHIVE" "$files/saved.TIA"
    cp "$files/saved.TIA" "$files/saved.tia"
    cp "$files/saved.TIA" "$files/renamed"
    # Named like an archive but without the signature: the name alone decides, in any case of letters.
    printf 'XY\0\1\2\3\377' | tee "$files/named.tia" >"$files/NAMED.TIA"
    printf 'BM not an archive at all' >"$files/other"
    # xdg-mime asks GIO on a GNOME desktop; GIO reads the MIME folders of XDG_DATA_DIRS.
    query() {
        XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME=$files/home XDG_DATA_DIRS=$1 xdg-mime query filetype "$2"
    }
    for name in saved.TIA saved.tia renamed named.tia NAMED.TIA; do
        type=$(query "$prefix/share:/usr/share" "$files/$name")
        [ "$type" = "$KORRABIN_MIME_TYPE" ] || fail "$name is '$type'"
        echo "$name: $type"
        # Without the installed type the same file is something else, so the answer above is ours.
        type=$(query /usr/share "$files/$name")
        [ "$type" != "$KORRABIN_MIME_TYPE" ] || fail "$name is $type without the installed type"
    done
    type=$(query "$prefix/share:/usr/share" "$files/other")
    [ "$type" != "$KORRABIN_MIME_TYPE" ] || fail "a file without the signature is an archive"
    ;;

dev)
    dev=$work/dev
    rm -rf "$dev"
    cmake --install "$build" --component dev --prefix "$dev" >/dev/null
    for header in tiles.h filesig.h bitmap.h streams.h; do
        [ -f "$dev/include/korrabin/$header" ] || fail "include/korrabin/$header is not installed"
    done
    libdir=$(dirname "$(find "$dev" -name libtiles.a | head -n 1)")
    [ -f "$libdir/libraster.a" ] || fail "libraster.a is not beside libtiles.a"
    "$CXX" -std=c++20 -o "$dev/save_archive" "$source/tests/packaging/save_archive.cpp" \
        -I"$dev/include/korrabin" -L"$libdir" -ltiles -lraster -lspng -ldeflate -lisal -lz
    "$dev/save_archive" "$dev/saved.TIA"
    "$SAVE_ARCHIVE" "$dev/in-tree.TIA"
    cmp "$dev/saved.TIA" "$dev/in-tree.TIA" || fail "the installed core saves another archive"
    [ "$(head -c 13 "$dev/saved.TIA")" = Varnsel_Stock ] || fail "no signature in the saved archive"
    ;;

licence)
    license=$source/LICENSE
    copyright=$prefix/share/doc/$KORRABIN_PACKAGE/copyright
    [ "$(head -n 1 "$license")" = "MIT License" ] || fail "LICENSE is not the MIT licence"
    holder=$(sed -n 's/^Copyright (c) //p' "$license")
    grep -qx "Copyright: $holder" "$copyright" || fail "the copyright file does not name '$holder'"
    # Debian's name for the MIT licence is Expat; the text, indented as the copyright format wants it.
    grep -qx "License: Expat" "$copyright" || fail "the copyright file does not name the Expat licence"
    text=$(sed -n '/^Permission/,$p' "$license" | sed 's/^$/./; s/^/ /')
    [[ "$(cat "$copyright")" == *"$text"* ]] || fail "the copyright file lacks the text of LICENSE"
    for id in "$mosvane" "$luvesk"; do
        grep -q "<project_license>MIT</project_license>" "$prefix/share/metainfo/$id.metainfo.xml" ||
            fail "$id.metainfo.xml does not state MIT"
    done
    ;;

deb)
    out=$work/deb
    rm -rf "$out"
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$work/cpack.log" 2>&1 || {
        cat "$work/cpack.log"
        exit 1
    }
    deb=$(ls "$out"/*.deb)
    echo "$(basename "$deb")"
    contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
    for file in $(installed_files); do
        grep -qx "./usr/$file" <<<"$contents" || fail "$file is not in the package"
    done
    for field in Package Version Maintainer Section Priority Depends Description; do
        [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field"
    done
    [ "$(dpkg-deb -f "$deb" Package)" = "$KORRABIN_PACKAGE" ] || fail "package name"
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    for dependency in fonts-arphic-uming fonts-liberation2 qt6-translations-l10n libqt6widgets6 libc6; do
        grep -qE "(^|, )$dependency( |,|$)" <<<"$depends" || fail "does not depend on $dependency"
    done
    scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'preinst|postinst|prerm|postrm' || true)
    [ -z "$scripts" ] || fail "maintainer scripts: $scripts"
    lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
    cat "$work/lintian.log"
    ! grep -q '^E: ' "$work/lintian.log" || fail "lintian reports errors"
    ;;

*)
    echo "unknown check $check" >&2
    exit 2
    ;;
esac

[ "$failures" -eq 0 ]
