# Shared by scripts/run and scripts/test: installs what is missing and
# configures and builds one build tree.
#   BUILD_DIR   the build tree (default build/release)
#   BUILD_TYPE  CMake build type (default Release)
#   HESTREL_SANITIZE=ON  AddressSanitizer + UndefinedBehaviorSanitizer build
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$root/build/release}"
BUILD_TYPE="${BUILD_TYPE:-Release}"
HESTREL_SANITIZE="${HESTREL_SANITIZE:-OFF}"
jobs="$(nproc 2>/dev/null || echo 4)"

hestrel_build() {
  "$root/scripts/install-deps"
  cmake -S "$root" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE="$BUILD_TYPE" \
    -DHESTREL_SANITIZE="$HESTREL_SANITIZE" "$@" >/dev/null
  cmake --build "$BUILD_DIR" -j "$jobs"
}
