#!/bin/sh
# Runs a command inside the session bus that dbus-run-session made for it, with a GNOME keyring
# of its own: a throw-away home, the keyring unlocked with a fixed password (an empty one asks
# a prompter, which a headless machine has not). The keyring and its daemon end with the bus.
set -eu
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The test program keeps this home instead of making one of its own.
export QUORVANE_TEST_HOME="$home"
eval "$(printf 'quorvane-test-keyring' | gnome-keyring-daemon --unlock --components=secrets --daemonize)"
export GNOME_KEYRING_CONTROL
export QUORVANE_KEYRING_SESSION=1
# The daemon answers on its control socket before it has taken the secrets name on the bus. A
# program that asks for the name in that gap makes the bus start a second daemon of its own,
# in the bus's home with no keyring, which wants a prompter to make one: on a loaded machine
# every store then fails. So the command starts only once this session's daemon owns the name.
owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}
tries=0
until owned; do
  tries=$((tries + 1))
  if [ "$tries" -ge 600 ]; then
    echo "keyring-session: the keyring daemon did not take org.freedesktop.secrets within 60 s" >&2
    exit 1
  fi
  sleep 0.1
done
"$@"
