#!/usr/bin/env bash
# The data pack builds from the repository's own sources with the network out of reach (npm, node and
# the other fetchers replaced by stubs that note any call, the proxies pointing nowhere, and a network
# namespace of its own where the system allows one), and gives the same pack, byte for byte, as the
# build tree's own: two builds in different directories at different times agree.
set -euo pipefail
SOURCE="$1"; BUILD_TYPE="$2"; REFERENCE="$3"
WORK=$(mktemp -d /tmp/tavimo-offline-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

mkdir "$WORK/stubs"
for tool in npm npx node curl wget git; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/network-tools-used"\nexit 1\n' "$tool" "$WORK" >"$WORK/stubs/$tool"
    chmod +x "$WORK/stubs/$tool"
done
export PATH="$WORK/stubs:$PATH"
for variable in http_proxy https_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY all_proxy ftp_proxy; do
    export "$variable=http://127.0.0.1:9"
done
export no_proxy="" NO_PROXY="" npm_config_offline=true npm_config_registry=http://127.0.0.1:9/

isolate=()
if unshare --net true 2>/dev/null; then isolate=(unshare --net); fi
echo "network namespace: ${isolate[*]:-not available here, stubs and proxies only}"

"${isolate[@]}" cmake -S "$SOURCE" -B "$WORK/build" -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DTAVIMO_TESTS=OFF \
    >"$WORK/configure.log" 2>&1 || { cat "$WORK/configure.log"; fail "configure"; }
"${isolate[@]}" nice -n 10 cmake --build "$WORK/build" --target tavimo_data_pack -j2 >"$WORK/build.log" 2>&1 ||
    { tail -50 "$WORK/build.log"; fail "build"; }
[ ! -e "$WORK/network-tools-used" ] || { cat "$WORK/network-tools-used"; fail "the build called a network tool"; }
cmp "$WORK/build/Tavimo.data" "$REFERENCE" || fail "the pack differs from the build tree's"
echo "offline pack test passed: $(stat -c %s "$REFERENCE") bytes, the same twice"
