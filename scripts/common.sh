# Shared by scripts/run, scripts/test and scripts/window-check: installs what
# is missing, configures one build tree and builds in it.
#   BUILD_DIR   the build tree (default build/release)
#   BUILD_TYPE  CMake build type (default Release)
#   HESTREL_SANITIZE=ON  AddressSanitizer + UndefinedBehaviorSanitizer build
#   HESTREL_WERROR=ON    warnings are errors (CI's builds; the player's own build
#                        keeps them warnings)
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$root/build/release}"
BUILD_TYPE="${BUILD_TYPE:-Release}"
HESTREL_SANITIZE="${HESTREL_SANITIZE:-OFF}"
HESTREL_WERROR="${HESTREL_WERROR:-OFF}"
jobs="$(nproc 2>/dev/null || echo 4)"

# hestrel_build [TARGET...] [-- CMAKE-OPTION...]: every target when none is named.
hestrel_build() {
  local targets=() options=()
  while [ $# -gt 0 ]; do
    if [ "$1" = "--" ]; then shift; options=("$@"); break; fi
    targets+=("$1"); shift
  done
  "$root/scripts/install-deps"
  cmake -S "$root" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE="$BUILD_TYPE" \
    -DHESTREL_SANITIZE="$HESTREL_SANITIZE" -DHESTREL_WERROR="$HESTREL_WERROR" "${options[@]}" >/dev/null
  if [ ${#targets[@]} -eq 0 ]; then
    cmake --build "$BUILD_DIR" -j "$jobs"
  else
    cmake --build "$BUILD_DIR" -j "$jobs" --target "${targets[@]}"
  fi
}
