#!/usr/bin/env bash
# The command lines of the game and the pack tool, as one table: -h/--help and -V/--version answer on
# standard output with status 0 wherever they stand and start nothing; a mistyped option is named on
# standard error with a hint and status 2, and starts nothing; --log anywhere or /LOG first starts the
# game with its log, any other arguments start it as before; the pack tool's usage errors say what was
# wrong first and end with status 2 on standard error.
set -euo pipefail
BUILD="$1"; VERSION="$2"
WORK=$(mktemp -d /tmp/tavimo-cli-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
# The game alone in a folder: when it really starts, it creates its user folder (and the log for
# /LOG), then ends with status 1 at once for want of its data pack.
mkdir "$WORK/game"
cp "$BUILD/tavimo" "$WORK/game/tavimo"

failures=0
# program | arguments | status | starts: no, game, game+log | stdout | stderr
# (stdout and stderr: "empty", "=TEXT" for the whole output, "first:TEXT" or "last:TEXT" for its first or
# last line, or an extended regular expression a line matches)
while IFS='|' read -r program args status starts out err; do
    program=$(echo $program); args=$(echo $args); status=$(echo $status); starts=$(echo $starts)
    out=$(echo "$out" | sed 's/^ *//; s/ *$//'); err=$(echo "$err" | sed 's/^ *//; s/ *$//')
    out=${out//VERSION/$VERSION}
    case "$program" in
        tavimo) binary="$WORK/game/tavimo" ;;
        tavimo-pack) binary="$BUILD/tavimo-pack" ;;
    esac
    home="$WORK/home-$RANDOM$RANDOM"
    mkdir "$home"
    # shellcheck disable=SC2086  # the arguments are words of the table
    actual=0
    env -i PATH=/usr/bin:/bin HOME="$home" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
        MESA_SHADER_CACHE_DISABLE=true ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
        timeout 120 "$binary" $args >"$WORK/out" 2>"$WORK/err" || actual=$?
    problem=""
    [ "$actual" -eq "$status" ] || problem+=" status $actual, expected $status;"
    user="$home/.Quellora/Tavimo"
    case "$starts" in
        no) [ -z "$(ls -A "$home")" ] || problem+=" the game started;" ;;
        game) [ -d "$user" ] || problem+=" the game did not start;"
              ! ls "$user"/Log\ *.log >/dev/null 2>&1 || problem+=" a log was written;" ;;
        game+log) ls "$user"/Log\ *.log >/dev/null 2>&1 || problem+=" no log was written;" ;;
    esac
    for stream in out err; do
        expected=${!stream}
        case "$expected" in
            -) ;;
            empty) [ ! -s "$WORK/$stream" ] || problem+=" std$stream not empty;" ;;
            =*) [ "$(cat "$WORK/$stream")" = "${expected#=}" ] || problem+=" std$stream is not '${expected#=}';" ;;
            first:*) [ "$(head -n 1 "$WORK/$stream")" = "${expected#first:}" ] ||
                         problem+=" std$stream does not begin with '${expected#first:}';" ;;
            last:*) [ "$(tail -n 1 "$WORK/$stream")" = "${expected#last:}" ] ||
                        problem+=" std$stream does not end with '${expected#last:}';" ;;
            *) grep -qE -- "$expected" "$WORK/$stream" || problem+=" std$stream lacks /$expected/;" ;;
        esac
    done
    if [ -n "$problem" ]; then
        echo "FAILED: $program $args:$problem"
        sed 's/^/  stdout: /' "$WORK/out"; sed 's/^/  stderr: /' "$WORK/err"
        failures=$((failures + 1))
    else
        echo "ok: $program $args"
    fi
done <<'TABLE'
tavimo      | --help            | 0 | no       | ^Usage: tavimo \[OPTION\]\.\.\.$     | empty
tavimo      | --help            | 0 | no       | ^  -V, --version  show the version  | empty
tavimo      | --help            | 0 | no       | ^  --log, /LOG    write a diagnostic log | empty
tavimo      | --help            | 0 | no       | last:Report bugs to: tavimo@vostrand.example | empty
tavimo      | -h                | 0 | no       | ^Usage: tavimo                      | empty
tavimo      | --version         | 0 | no       | =Tavimo VERSION                     | empty
tavimo      | -V                | 0 | no       | =Tavimo VERSION                     | empty
tavimo      | --help --version  | 0 | no       | ^Usage: tavimo                      | empty
tavimo      | --version --help  | 0 | no       | =Tavimo VERSION                     | empty
tavimo      | --version /LOG    | 0 | no       | =Tavimo VERSION                     | empty
tavimo      | /LOG --help       | 0 | no       | ^Usage: tavimo                      | empty
tavimo      | foo --log -V      | 0 | no       | =Tavimo VERSION                     | empty
tavimo      | --help --hlep     | 0 | no       | ^Usage: tavimo                      | empty
tavimo      | --hlep            | 2 | no       | empty                               | first:tavimo: unknown option '--hlep'
tavimo      | --hlep            | 2 | no       | empty                               | last:Try 'tavimo --help' for more information.
tavimo      | --hlep --help     | 2 | no       | empty                               | ^tavimo: unknown option '--hlep'$
tavimo      | /LOG -x           | 2 | no       | empty                               | ^tavimo: unknown option '-x'$
tavimo      | --log=yes         | 2 | no       | empty                               | ^tavimo: unknown option '--log=yes'$
tavimo      | /LOG              | 1 | game+log | -                                   | -
tavimo      | --log             | 1 | game+log | -                                   | -
tavimo      | foo --log         | 1 | game+log | -                                   | -
tavimo      | foo /LOG          | 1 | game     | -                                   | -
tavimo      | -- --hlep         | 1 | game     | -                                   | -
tavimo-pack | --help            | 0 | no       | ^usage: tavimo-pack list PACK$      | empty
tavimo-pack | --help            | 0 | no       | ^  create +packs the FILEs          | empty
tavimo-pack | --help            | 0 | no       | last:Report bugs to: tavimo@vostrand.example | empty
tavimo-pack | --version         | 0 | no       | =tavimo-pack (Tavimo) VERSION       | empty
tavimo-pack |                   | 2 | no       | empty                               | ^usage: tavimo-pack list PACK$
tavimo-pack |                   | 2 | no       | empty                               | first:tavimo-pack: no command given
tavimo-pack | --help extra      | 2 | no       | empty                               | ^usage: tavimo-pack
tavimo-pack | --help extra      | 2 | no       | empty                               | first:tavimo-pack: --help takes no arguments
tavimo-pack | list              | 2 | no       | empty                               | ^usage: tavimo-pack
tavimo-pack | list              | 2 | no       | empty                               | first:tavimo-pack: list needs a PACK
tavimo-pack | list a.data b     | 2 | no       | empty                               | first:tavimo-pack: list takes only a PACK
tavimo-pack | extract a.data    | 2 | no       | empty                               | first:tavimo-pack: extract needs a DIR after the PACK
tavimo-pack | create a.data --level | 2 | no   | empty                               | first:tavimo-pack: --level needs a value
tavimo-pack | create a.data --fast x | 2 | no  | empty                               | first:tavimo-pack: unknown option '--fast'
tavimo-pack | create a.data --level 8 x | 2 | no | empty                             | first:tavimo-pack: bad value for --level: 8
tavimo-pack | create a.data --level 8 x | 2 | no | empty                             | ^usage: tavimo-pack
tavimo-pack | unpack some.data  | 2 | no       | empty                               | ^usage: tavimo-pack
tavimo-pack | unpack some.data  | 2 | no       | empty                               | first:tavimo-pack: unknown command 'unpack'
TABLE
# An answer that cannot be written (here to a full device) ends with status 1 and says why.
for command in "tavimo --help" "tavimo --version" "tavimo-pack --help" "tavimo-pack --version"; do
    [ "${command%% *}" = tavimo ] && binary="$WORK/game/tavimo" || binary="$BUILD/tavimo-pack"
    actual=0
    env -i PATH=/usr/bin:/bin HOME="$WORK" ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
        timeout 120 "$binary" "${command#* }" >/dev/full 2>"$WORK/err" || actual=$?
    if [ "$actual" -eq 1 ] && grep -q "cannot write to standard output" "$WORK/err"; then
        echo "ok: $command >/dev/full"
    else
        echo "FAILED: $command >/dev/full: status $actual"
        sed 's/^/  stderr: /' "$WORK/err"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "command line test passed"
