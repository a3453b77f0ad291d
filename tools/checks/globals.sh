#!/usr/bin/env bash
# Lists the mutable namespace-scope objects of the game's own folders (app, screens, game, display,
# settings, audio) as the compiled objects hold them: every object symbol in a writable data or bss
# section, demangled, one per line with its folder. Constant tables (.rodata, and .data.rel.ro,
# where constants holding pointers go), the compiler's own symbols and statics inside functions
# are left out.
# With EXPECTED (a file of such lines), the list must be exactly that one: a new object fails the
# check until it is added there, beside a comment in the code saying why it must be process-wide.
#   tools/checks/globals.sh BUILD_DIR [EXPECTED]
set -euo pipefail
OBJECTS="$1/CMakeFiles/tavimo_core.dir"
list() {
for folder in app screens game display settings audio; do
    for object in "$OBJECTS/$folder"/*.o; do
        objdump -t -C "$object" | sed -nE 's/^[0-9a-f]+ [^O]* O (\.(data|bss)[^ \t]*)[ \t]+[0-9a-f]+ (\.hidden )?(.*)$/\1 \4/p' |
            while read -r section name; do
                case "$section" in .data.rel.ro*) continue ;; esac
                case "$name" in DW.ref.*|"guard variable"*|vtable*|typeinfo*|.L*|__asan*|___asan*|__odr_asan*) continue ;; esac
                # a static inside a function belongs to it
                [[ "${name//(anonymous namespace)::/}" == *")::"* ]] && continue
                echo "$folder/$name"
            done
    done
done | sort -u
}
if [[ $# -lt 2 ]]; then
    list
    exit 0
fi
found=$(list)
if [[ -z "$found" ]]; then
    echo "no objects found under $OBJECTS" >&2
    exit 1
fi
if ! diff <(grep -v '^#' "$2") <(echo "$found"); then
    echo "the process-wide objects above differ from $2 (< expected, > found)" >&2
    exit 1
fi
echo "$found"
