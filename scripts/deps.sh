#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is
# missing; apt-get update runs at most once.
set -euo pipefail
PACKAGES=(cmake g++ make pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev googletest
          libbenchmark-dev hershey-fonts-data fonts-liberation2 fontconfig xvfb xauth locales
          xdotool ccache gerbv hp2xx python3 python3-ezdxf python3-pil poppler-utils imagemagick)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# The number tests also run under a locale with a decimal comma.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO localedef -i de_DE -c -f UTF-8 de_DE.UTF-8 || echo "note: no de_DE.UTF-8 locale; comma-locale checks are skipped"
fi
