# The Debian packages that building and testing Kalmora needs.
KALMORA_BUILD_PACKAGES="cmake g++ make pkg-config libgtest-dev libbenchmark-dev qt6-base-dev qt6-qpa-plugins libgl-dev"
KALMORA_TEST_PACKAGES="xvfb xauth desktop-file-utils procps"
KALMORA_RUN_PACKAGES="xdg-utils"
