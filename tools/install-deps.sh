#!/usr/bin/env bash
# Installs what Thornvale needs to build, test and run on Debian (run as root, or with sudo available).
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  build-essential cmake pkg-config git \
  clang \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libsdl2-dev libmpg123-dev libmp3lame-dev \
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev \
  libfreetype-dev fonts-dejavu-core fonts-dejavu-extra \
  xvfb xauth >/dev/null
# The sanitizer runtimes of the fuzz build: the package that matches the clang just installed.
clang_major=$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
$SUDO apt-get install -y -qq --no-install-recommends "libclang-rt-${clang_major}-dev" >/dev/null
