# Shared by the set-up scripts: installs what is missing and builds.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools
  libgtest-dev libgmock-dev libbenchmark-dev
  g++-mingw-w64-x86-64-posix googletest wine64
  fonts-nanum xvfb xauth poppler-utils
  clang libclang-rt-14-dev
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  fi
}

build() {
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build "$BUILD" -j "$(nproc)"
}

# The core library and the serial library for Windows, with the core's tests. They run under
# Wine (scripts/wine-run.sh is the cross-compiling emulator), and the Win32 serial backend is
# tested against the native build's controller simulator through Wine's COM1.
BUILD_MINGW="$ROOT/build-mingw"
build_windows_core() {
  cmake -S "$ROOT" -B "$BUILD_MINGW" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTK_CORE_ONLY=ON \
    -DTK_CORE_TESTS=ON -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$ROOT/scripts/wine-run.sh" \
    -DTK_NATIVE_SIM="$BUILD/tools/controller-sim/controller-sim" >/dev/null
  cmake --build "$BUILD_MINGW" -j "$(nproc)"
}

# The fuzz targets: the core built with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (scripts/fuzz.sh).
FUZZ_BUILD="$ROOT/build-fuzz"
build_fuzz() {
  if [ ! -f "$FUZZ_BUILD/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTK_CORE_ONLY=ON -DTK_FUZZ=ON \
      -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
      >/dev/null
  fi
  cmake --build "$FUZZ_BUILD" -j "$(nproc)"
}

# The sanitizer builds of the test suite: the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan), and the tests that run threads under
# ThreadSanitizer (build-tsan, target tk_thread_tests). Lightly optimised and with minimal
# debug information (line tables), so that they build and run in a few minutes on two cores.
SUPP="$ROOT/tests/sanitizers"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$SUPP/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="suppressions=$SUPP/tsan.supp:halt_on_error=1:second_deadlock_stack=1:report_signal_unsafe=0"

build_sanitized() {  # build_sanitized <folder> <flags> <target>
  local dir="$1" flags="$2" target="$3"
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DTK_BUILD_BENCH=OFF \
      -DCMAKE_CXX_FLAGS="-O1 -g1 $flags -fno-omit-frame-pointer" \
      -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
  fi
  cmake --build "$dir" -j "$(nproc)" --target "$target"
}

BUILD_ASAN="$ROOT/build-asan"
build_asan() {
  build_sanitized "$BUILD_ASAN" "-fsanitize=address,undefined -fno-sanitize-recover=undefined" all
}

BUILD_TSAN="$ROOT/build-tsan"
build_tsan() {
  build_sanitized "$BUILD_TSAN" "-fsanitize=thread" tk_thread_tests
}
