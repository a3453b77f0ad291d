#!/usr/bin/env bash
# The Debian package: cpack makes tavimo_<version>-1_<arch>.deb in section games, with dependencies that
# dpkg-shlibdeps found in the binaries; it holds the game in /usr/games, its data, the desktop files, the
# icons, the metainfo, the manual pages, the copyright and the changelog; its binaries carry Debian's
# hardening; lintian --pedantic finds no error and no warning in it; unpacked into a private root, the
# game runs from there.
# Arguments: TAVIMO XCLOSE BUILD_DIR VERSION
source "$(dirname "$0")/../e2e/lib.sh"
BUILD="$3"; VERSION="$4"
APP=example.vostrand.Tavimo

# cpack installs through the build tree's install script, which also writes its manifest: keep a
# real install's one.
saved=()
for f in "$BUILD/install_manifest.txt" "$BUILD/install_new_directories.txt"; do
    [ -e "$f" ] && cp "$f" "$WORK/$(basename "$f").saved" && saved+=("$f")
done
restore() {
    for f in "$BUILD/install_manifest.txt" "$BUILD/install_new_directories.txt"; do
        if [ -e "$WORK/$(basename "$f").saved" ]; then cp "$WORK/$(basename "$f").saved" "$f"; else rm -f "$f"; fi
    done
    cleanup
}
trap restore EXIT

cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" >"$WORK/cpack.log" 2>&1 || { cat "$WORK/cpack.log"; fail "cpack"; }
deb="$WORK/out/tavimo_${VERSION}-1_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$WORK/out"; fail "no $(basename "$deb")"; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tavimo ] || fail "package name $(field Package)"
[ "$(field Version)" = "$VERSION-1" ] || fail "version $(field Version)"
[ "$(field Section)" = games ] || fail "section $(field Section)"
depends=$(field Depends)
echo "Depends: $depends"
# The libraries the game and the pack tool link to, as dpkg-shlibdeps names their packages.
for library in libc6 libstdc++6 libsdl2-2.0-0 libsdl2-ttf-2.0-0 libpng16-16 libvorbisfile3 libarchive13; do
    [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] || fail "Depends lacks $library"
done
echo "$depends" | grep -q '(>= ' || fail "Depends has no versions, so it was not found from the binaries"

dpkg-deb -c "$deb" | awk '{ print $6 $7 $8 }' >"$WORK/contents"
for entry in './usr/games/tavimo->../lib/games/tavimo/tavimo' ./usr/games/tavimo-pack ./usr/lib/games/tavimo/tavimo \
    ./usr/lib/games/tavimo/Tavimo.data ./usr/lib/games/tavimo/Tavimo.languages \
    ./usr/share/doc/tavimo/changelog.Debian.gz ./usr/share/applications/$APP.desktop \
    ./usr/share/metainfo/$APP.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/$APP.svg \
    ./usr/share/icons/hicolor/16x16/apps/$APP.png ./usr/share/icons/hicolor/512x512/apps/$APP.png \
    ./usr/share/man/man6/tavimo.6.gz ./usr/share/man/man1/tavimo-pack.1.gz ./usr/share/doc/tavimo/copyright; do
    grep -qxF -- "$entry" "$WORK/contents" || { cat "$WORK/contents"; fail "the package lacks $entry"; }
done
if dpkg-deb -c "$deb" | awk '{ print $2 }' | grep -qv '^root/root$'; then fail "files not owned by root"; fi

# lintian, as Debian checks its own packages: errors and warnings fail; the information and pedantic
# tags are listed (docs/development.md says why each stays).
status=0
lintian --pedantic --display-info --no-cfg --fail-on error,warning "$deb" >"$WORK/lintian.txt" 2>&1 || status=$?
cat "$WORK/lintian.txt"
[ "$status" -eq 0 ] || fail "lintian found errors or warnings, or did not run (status $status)"
! grep -qE '^[EW]: ' "$WORK/lintian.txt" || fail "lintian reports errors or warnings"

dpkg-deb -x "$deb" "$WORK/root"
# Both binaries are hardened: fortified functions, stack protector, relro with bind-now, position
# independent.
for binary in "$WORK/root/usr/lib/games/tavimo/tavimo" "$WORK/root/usr/games/tavimo-pack"; do
    dynamic=$(readelf -d "$binary"); segments=$(readelf -lW "$binary"); symbols=$(readelf -sW --dyn-syms "$binary")
    grep -q 'BIND_NOW' <<<"$dynamic" || fail "$binary is not bound at start"
    grep -qE 'FLAGS_1.*PIE' <<<"$dynamic" || fail "$binary is not position independent"
    grep -q 'GNU_RELRO' <<<"$segments" || fail "$binary has no read-only relocations"
    grep -q '__[a-z_]*_chk@' <<<"$symbols" || fail "$binary calls no fortified function"
    grep -q '__stack_chk_fail@' <<<"$symbols" || fail "$binary has no stack protector"
done
start_xvfb 1920x1080
write_prefs 1 1
"$WORK/root/usr/games/tavimo" >"$WORK/game.txt" 2>&1 &
GAME_PID=$!
id=""
for _ in $(seq 1200); do
    id=$(xdotool search --onlyvisible --name "^Tavimo $VERSION" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && break
    kill -0 "$GAME_PID" 2>/dev/null || { cat "$WORK/game.txt"; fail "the unpacked game ended early"; }
    sleep 0.1
done
[ -n "$id" ] || fail "the unpacked game's window did not appear"
"$XCLOSE" "Tavimo $VERSION" || fail "no window to close"
status=0
wait "$GAME_PID" || status=$?
GAME_PID=""
[ "$status" -eq 0 ] || { cat "$WORK/game.txt"; fail "exit status $status"; }
echo "package test passed: $(basename "$deb"), $(stat -c %s "$deb") bytes"
