#!/usr/bin/env bash
# Installs the Debian packages the project needs; does nothing for packages
# that are already there. Works as root or through sudo.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev
  qt6-base-dev libsodium-dev
  libsqlite3-dev
  postgresql libpq-dev
  clang libclang-rt-14-dev
  python3 python3-xlrd
  xvfb xauth
  librsvg2-bin
  desktop-file-utils lintian man-db
  gsfonts libwmf-bin libreoffice-draw-nogui libreoffice-calc-nogui poppler-utils
  cups printer-driver-cups-pdf
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
