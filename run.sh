#!/usr/bin/env bash
# Installs what is missing, builds, and starts Dorvik in the staged start folder.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
./scripts/build.sh
cd build/start
exec ./dorvik "$@"
