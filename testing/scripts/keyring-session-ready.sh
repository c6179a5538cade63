#!/bin/sh
# Checks keyring-session.sh: the command it runs must find this session's own daemon already
# owning the secrets name, so that nothing the command asks has the bus start another daemon.
# Five fresh sessions, since an early start shows only some of the time.
set -eu
here="$(dirname "$0")"
for round in 1 2 3 4 5; do
  answer="$(dbus-run-session -- sh "$here/keyring-session.sh" \
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null)"
  case "$answer" in
    *"boolean true"*) ;;
    *) echo "round $round: the command started before the session's keyring owned org.freedesktop.secrets" >&2
       exit 1 ;;
  esac
done
echo "the keyring owned the secrets name at the command's start in every round"
