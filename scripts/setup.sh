#!/usr/bin/env bash
# Installs everything the build and the tests need on Debian 12. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # host build
  cmake g++ make pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev nlohmann-json3-dev libsimdjson-dev
  libsodium-dev libcurl4-openssl-dev libx11-dev libxss-dev libxres-dev libgtest-dev libfontconfig-dev
  # fuzzing the local API's request reader
  clang libclang-rt-14-dev
  # user interface build and browser tests
  nodejs npm chromium
  # running the real program without a display
  xvfb xauth xdotool x11-utils x11-xserver-utils dbus dbus-x11 openbox webkit2gtk-driver
  python3 python3-gi python3-dbus python3-selenium imagemagick qpdf poppler-utils openssl minisign
  # validating the e-invoice XML against its schema
  libxml2-utils
  # reading the payment QR code of a rendered invoice
  zbar-tools
  # the unit tests at other dates and times
  faketime
  # a font with Chinese and Japanese, for the invoice tests of the computer's own fonts
  fonts-droid-fallback
  # a real tray bar at each edge of the screen, read through the accessibility bus
  haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils at-spi2-core gir1.2-atspi-2.0
  # Wayland: the protocols the host speaks (idle time), generated at build time; the panel as a layer surface
  libwayland-dev wayland-protocols plasma-wayland-protocols libgtk-layer-shell-dev
  # the real program on a headless sway: its bar with a tray, notifications, screenshots, a keyboard
  sway waybar mako-notifier grim wtype gir1.2-gtk-3.0 gir1.2-gdkpixbuf-2.0
  # real Wayland compositors for the real program: KDE's KWin with its portal, GNOME Shell with the
  # AppIndicator extension for the tray, its portal, its notification service (gjs) and keyboard settings
  kwin-wayland qtwayland5 xdg-desktop-portal-kde gnome-shell gnome-shell-extension-appindicator
  xdg-desktop-portal-gnome gnome-settings-daemon-common gjs libglib2.0-bin
  # two computers syncing through a real file-sync engine, on loopback only
  syncthing
  # the Debian package and its checks; ext4 images for the store's power-cut test
  dpkg-dev lintian desktop-file-utils appstream e2fsprogs
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
# Node.js may come from elsewhere than Debian; only the commands matter.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for package in "${missing[@]}"; do [[ $package == nodejs || $package == npm ]] || filtered+=("$package"); done
  missing=("${filtered[@]}")
fi

if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The interface's build tools need Node.js 20.19 or newer (Debian 12's own package is older).
if ! node -e 'const [major, minor] = process.versions.node.split(".").map(Number); process.exit(major > 20 || (major === 20 && minor >= 19) ? 0 : 1)'; then
  echo "Node.js 20.19 or newer is needed to build the interface; this machine has $(node --version)." >&2
  exit 1
fi

# Front-end packages, exactly as the lock file pins them; skipped when already in place.
if [[ ! -f ui/node_modules/.package-lock.json ]] || ! cmp -s ui/package-lock.json ui/node_modules/.ombravel-lock; then
  (cd ui && npm ci --no-audit --no-fund && cp package-lock.json node_modules/.ombravel-lock)
fi
