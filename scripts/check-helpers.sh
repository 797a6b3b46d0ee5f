# shellcheck shell=bash
# Shared by the real-window checks (sourced, not run).

# Reads a check's command line into program (made absolute), out (default: NAME-shots beside the
# program) and save_docs (1 for --save-docs, which only a SYNOPSIS naming it takes). NAME is the
# check's name in its messages, "x11" for x11-check.
#   read_check_options NAME SYNOPSIS ARG...
# shellcheck disable=SC2034 # the variables are the sourcing check's
read_check_options() {
    local name="$1" synopsis="$2"
    shift 2
    save_docs=0 out="" program=""
    while [ $# -gt 0 ]; do
        case "$1" in
            --save-docs)
                [[ "$synopsis" == *--save-docs* ]] || check_usage "$synopsis" "unknown option: $1"
                save_docs=1 ;;
            --out) [ $# -ge 2 ] || check_usage "$synopsis"; out="$2"; shift ;;
            -h|--help) check_usage "$synopsis" ;;
            -*) check_usage "$synopsis" "unknown option: $1" ;;
            *) [ -z "$program" ] || check_usage "$synopsis"; program="$1" ;;
        esac
        shift
    done
    [ -n "$program" ] || check_usage "$synopsis"
    [ -x "$program" ] || { echo "$name-check: not a program: $program" >&2; exit 2; }
    program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"
    out="${out:-$(dirname "$program")/$name-shots}"
}

# Ends the check with its usage, after what was wrong when there is something to say.
check_usage() {
    [ -z "${2:-}" ] || echo "$0: $2" >&2
    echo "usage: $0 $1" >&2
    exit 2
}

# Ends a process the check started: politely, then for sure.
stop() {
    local pid="$1"
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# Runs a command every tenth of a second until it succeeds, for at most SECONDS.
wait_until() {
    local seconds="$1"
    shift
    for _ in $(seq $((seconds * 10))); do
        if "$@" >/dev/null 2>&1; then return 0; fi
        sleep 0.1
    done
    return 1
}
