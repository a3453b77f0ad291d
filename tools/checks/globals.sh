#!/usr/bin/env bash
# Lists the mutable namespace-scope objects of the game's own folders (app, screens, game, display,
# settings, audio) as the compiled objects hold them: every object symbol in a writable data or bss
# section, demangled, one per line with its folder. Constant tables (.rodata, and .data.rel.ro,
# where constants holding pointers go), the compiler's own symbols and statics inside functions
# are left out.
#   tools/checks/globals.sh BUILD_DIR
set -euo pipefail
OBJECTS="$1/CMakeFiles/tavimo_core.dir"
for folder in app screens game display settings audio; do
    for object in "$OBJECTS/$folder"/*.o; do
        objdump -t -C "$object" | sed -nE 's/^[0-9a-f]+ [^O]* O (\.(data|bss)[^ \t]*)[ \t]+[0-9a-f]+ (\.hidden )?(.*)$/\1 \4/p' |
            while read -r section name; do
                case "$section" in .data.rel.ro*) continue ;; esac
                case "$name" in DW.ref.*|"guard variable"*|vtable*|typeinfo*) continue ;; esac
                # a static inside a function belongs to it
                [[ "${name//(anonymous namespace)::/}" == *")::"* ]] && continue
                echo "$folder/$name"
            done
    done
done | sort -u
