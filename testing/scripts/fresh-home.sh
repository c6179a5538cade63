#!/bin/sh
# Runs a command as a trader's first start would: in a home of its own, made for this run and
# removed after it, so two runs of one build never share a folder and no run sees what an
# earlier one left. The home starts as a copy of the template folder when one is named ("-"
# names none); "@HOME@" in the value of any environment variable becomes the home's path.
# "@HOME@" in an argument becomes the path too. The command runs in the home, or where the
# script was started with --here.
#   fresh-home.sh [--here] <template folder or -> <command> [arguments]...
# The command's exit status is the script's; a signal that ends the script ends the command.
set -u
here=""
if [ "${1:-}" = "--here" ]; then
    here=1
    shift
fi
template="$1"
shift
home="$(mktemp -d "${TMPDIR:-/tmp}/quorvane-home.XXXXXX")" || exit 125
child=""
cleanup() {
    if [ -n "$child" ]; then
        kill "$child" 2>/dev/null
        wait "$child" 2>/dev/null
    fi
    rm -rf "$home"
}
trap 'cleanup; exit 143' TERM
trap 'cleanup; exit 130' INT
trap 'cleanup; exit 129' HUP
if [ "$template" != "-" ] && [ -d "$template" ]; then
    cp -R "$template/." "$home/" || { rm -rf "$home"; exit 125; }
fi
mkdir -p "$home/tmp" "$home/config" "$home/data" "$home/cache" "$home/state" "$home/run"
chmod 700 "$home/run"
# Every variable naming the home's placeholder gets the path (a value may hold it more than once).
for name in $(env | sed -n 's/^\([A-Za-z_][A-Za-z0-9_]*\)=.*@HOME@.*/\1/p'); do
    value="$(printenv "$name")"
    while :; do
        case "$value" in
        *@HOME@*) value="${value%%@HOME@*}$home${value#*@HOME@}" ;;
        *) break ;;
        esac
    done
    export "$name=$value"
done
export HOME="$home" TMPDIR="$home/tmp" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/run"
# The arguments, with the placeholder replaced, in their order.
count=$#
while [ "$count" -gt 0 ]; do
    arg="$1"
    shift
    while :; do
        case "$arg" in
        *@HOME@*) arg="${arg%%@HOME@*}$home${arg#*@HOME@}" ;;
        *) break ;;
        esac
    done
    set -- "$@" "$arg"
    count=$((count - 1))
done
if [ -z "$here" ]; then
    cd "$home" || exit 125
fi
"$@" &
child=$!
wait "$child"
status=$?
child=""
rm -rf "$home"
exit "$status"
