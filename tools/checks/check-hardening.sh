#!/bin/sh
# Holds an installed binary to Debian's hardening, as hardening-check reads it, with only the
# features this machine's release and architecture cannot give it left out.
# Usage: check-hardening.sh BINARY
set -eu
# Every hardening feature, the control-flow marking (IBT, SHSTK) too where the build could give
# it: the linker keeps the marking only when every object has it, so it needs -fcf-protection
# among this architecture's flags and C library start-up files that carry it. Debian 12's dpkg
# gives no -fcf-protection; Debian 13's does, but the Scrt1.o of both has no marking, so the
# control-flow line is left out on both today. AArch64's branch protection (BTI, PAC), which
# Debian 13's hardening-check also asks of an amd64 binary, is no x86 feature: left out where
# hardening-check knows it.
skipped=
if ! DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS | grep -q -- -fcf-protection ||
    ! readelf --notes "$(g++ -print-file-name=Scrt1.o)" | grep -q 'x86 feature: IBT, SHSTK'; then
    skipped=--nocfprotection
fi
if hardening-check --help 2>&1 | grep -q -- --nobranchprotection; then
    skipped="$skipped --nobranchprotection"
fi
echo "check-hardening: hardening-check${skipped:+ $skipped}"
hardening-check $skipped "$1"
