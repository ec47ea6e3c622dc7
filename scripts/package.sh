#!/usr/bin/env bash
# Builds the Debian package: a release build for the prefix /usr without the
# tests, with the checked C library calls and read-only relocations Debian
# builds its packages with (neither touches floating point), then cpack.
# Warnings do not stop it (./test.sh makes them errors): GCC 12 at -O3 warns
# falsely inside std::string. Prints the path of the .deb, which installs with
#   sudo apt-get install ./build/package/orx_VERSION_ARCH.deb
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$root/build/package"

"$root/scripts/deps.sh"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DORX_TESTS=OFF -DORX_WERROR=OFF -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2" \
      -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro,-z,now" >/dev/null
cmake --build "$dir" -j "$(nproc)"
rm -f "$dir"/orx_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/orx_*.deb
