#!/usr/bin/env bash
# Starts the most complete program the project has so far (see README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
echo "Lorimo Video: no runnable program exists yet; the engine libraries are exercised by 'make test'."
