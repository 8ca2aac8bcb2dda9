#!/bin/sh
# The setup step of every test that needs an X display: one line saying why not, when not.
if [ -z "${DISPLAY:-}" ]; then
    echo "no X display: run the tests with make test, which starts a private one" \
        "(or ctest -L no_display for those that need none)" >&2
    exit 1
fi
if ! xdpyinfo >/dev/null 2>&1; then
    echo "the X display DISPLAY=$DISPLAY cannot be reached" >&2
    exit 1
fi
