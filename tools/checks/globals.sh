#!/usr/bin/env bash
# Lists the mutable namespace-scope objects of the game's own folders (app, screens, game, display,
# settings, audio) as the compiled objects hold them: every object symbol in a writable data or bss
# section, demangled, one per line with its folder. Constant tables (.rodata, and .data.rel.ro,
# where constants holding pointers go), the compiler's own symbols and statics inside functions
# are left out. The folder is the one of the source file that defines the object, read from the
# debug information (a unity build compiles several folders into one object); an object file of
# its own folder needs none.
# With EXPECTED (a file of such lines), the list must be exactly that one: a new object fails the
# check until it is added there, beside a comment in the code saying why it must be process-wide.
# A build without the debug information to tell the folders (line tables only) skips the check
# (status 77).
#   tools/checks/globals.sh BUILD_DIR [EXPECTED]
set -euo pipefail
OBJECTS="$1/CMakeFiles/tavimo_core.dir"
folders=" app screens game display settings audio "
unknown=0
list() {
    local object own name section file folder
    while IFS= read -r object; do
        own=$(basename "$(dirname "$object")")
        # name -> defining file, from the debug information
        declare -A fileOf=()
        while IFS=$'\t' read -r name file; do
            fileOf["$name"]=$file
        done < <(nm -l -C --defined-only "$object" 2>/dev/null | sed -nE 's/^[0-9a-f]+ [bBdD] ([^\t]*)\t(.*):[0-9]+$/\1\t\2/p')
        while read -r section name; do
            case "$section" in .data.rel.ro*) continue ;; esac
            case "$name" in DW.ref.*|"guard variable"*|vtable*|typeinfo*|.L*|__asan*|___asan*|__odr_asan*|__tls_guard) continue ;; esac
            # a static inside a function belongs to it
            [[ "${name//(anonymous namespace)::/}" == *")::"* ]] && continue
            file=${fileOf["$name"]:-}
            if [[ -n "$file" ]]; then
                folder=$(basename "$(dirname "$file")")
            elif [[ "$folders" == *" $own "* ]]; then
                folder=$own
            else
                folder="?"
            fi
            [[ "$folder" == "?" ]] && { echo "?/$name"; continue; }
            [[ "$folders" == *" $folder "* ]] && echo "$folder/$name"
        done < <(objdump -t -C "$object" | sed -nE 's/^[0-9a-f]+ [^O]* O (\.(data|bss)[^ \t]*)[ \t]+[0-9a-f]+ (\.hidden )?(.*)$/\1 \4/p')
        unset fileOf
    done < <(find "$OBJECTS" -name '*.o' | sort)
}
found=$(list | sort -u)
if [[ $# -lt 2 ]]; then
    echo "$found"
    exit 0
fi
if [[ -z "$found" ]]; then
    echo "no objects found under $OBJECTS" >&2
    exit 1
fi
if grep -q '^?/' <<<"$found"; then
    echo "the objects' folders are not in the debug information of this build: check skipped" >&2
    exit 77
fi
if ! diff <(grep -v '^#' "$2") <(echo "$found"); then
    echo "the process-wide objects above differ from $2 (< expected, > found)" >&2
    exit 1
fi
echo "$found"
