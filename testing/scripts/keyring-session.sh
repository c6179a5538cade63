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
"$@"
