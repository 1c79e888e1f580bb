#!/usr/bin/env bash
# Validates the desktop entry and the AppStream file: validate-desktop.sh FILE.desktop
# FILE.metainfo.xml. Run by CTest. A missing validator fails the run, since scripts/deps.sh
# installs both; on a machine that manages its own packages (ZUN_SKIP_DEPS=1) it is
# reported and the test is skipped (exit 77).
set -uo pipefail
desktop=$1
metainfo=$2
skip_deps=
if [ -n "${ZUN_SKIP_DEPS:-}" ] && [ "${ZUN_SKIP_DEPS}" != 0 ]; then
  skip_deps=1
fi
missing=()
command -v desktop-file-validate >/dev/null 2>&1 || missing+=(desktop-file-utils)
command -v appstreamcli >/dev/null 2>&1 || missing+=(appstream)
if [ ${#missing[@]} -gt 0 ]; then
  if [ -n "$skip_deps" ]; then
    echo "validate-desktop.sh: not installed: ${missing[*]}; ZUN_SKIP_DEPS is set: skipped." >&2
    exit 77
  fi
  echo "validate-desktop.sh: not installed: ${missing[*]} (scripts/deps.sh installs them)." >&2
  exit 1
fi

status=0
# desktop-file-validate exits 0 on warnings; only its hints are let through, except the one
# about several main categories (the entry would show in several menus).
out=$(desktop-file-validate "$desktop" 2>&1)
rc=$?
[ -n "$out" ] && echo "$out"
if [ $rc -ne 0 ] || grep -qE 'error:|warning:|more than one main category' <<<"$out"; then
  echo "validate-desktop.sh: $desktop does not pass desktop-file-validate." >&2
  status=1
fi
# --strict fails on anything above the pedantic level.
if ! appstreamcli validate --no-net --strict "$metainfo"; then
  echo "validate-desktop.sh: $metainfo does not pass appstreamcli validate." >&2
  status=1
fi
exit $status
