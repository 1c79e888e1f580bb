#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the editor need, when missing.
# ZUN_SKIP_DEPS=1 skips the step, for machines that manage their own packages.
set -euo pipefail
if [ -n "${ZUN_SKIP_DEPS:-}" ] && [ "${ZUN_SKIP_DEPS}" != 0 ]; then
  echo "deps.sh: ZUN_SKIP_DEPS is set: packages not checked." >&2
  exit 0
fi
PKGS=(
  g++ cmake ninja-build ccache                      # the build
  qt6-base-dev libqscintilla2-qt6-dev libicu-dev    # Qt (with Test), QScintilla, ICU
  libpcre2-dev pkg-config                           # PCRE2 on UTF-8 bytes (search in files)
  qt6-translations-l10n                             # qtbase_ja.qm for Qt's own dialogs
  fonts-noto-cjk                                    # the editor's Japanese fallback fonts
  poppler-utils                                     # pdftotext: the print tests read their PDF back
  desktop-file-utils appstream                      # the tests validate the desktop entry and AppStream file
  libxxhash-dev                                     # XXH3: the digest of a loaded file and of recovery records
)
install_cmd() {
  echo "apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $*"
}
stop() {
  {
    echo "deps.sh: $1"
    echo "Install the packages with:"
    echo "  $2"
    echo "or set ZUN_SKIP_DEPS=1 to skip this step if the machine has them by other means."
  } >&2
  exit 1
}

if ! command -v dpkg-query >/dev/null 2>&1; then
  stop "dpkg-query was not found, so the installed packages cannot be checked (not a Debian system?)." \
       "$(install_cmd "${PKGS[@]}")   (Debian 12 names)"
fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 ||
    stop "missing packages: ${missing[*]}; installing them needs root, and sudo was not found." \
         "su -c '$(install_cmd "${missing[@]}")'"
  SUDO=(sudo)
fi
echo "Installing: ${missing[*]}"
"${SUDO[@]}" apt-get update
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
