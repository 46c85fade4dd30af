#pragma once
// The tray icon's three images, drawn at 64 × 64 pixels.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <vector>

#include "tray/tray_status.h"
#include "platform/linux/gobject_ptr.h"

namespace ombravel::platform {

inline constexpr int kTrayImageSize = 64;

/** The image as 32-bit ARGB pixels in network byte order, not premultiplied. */
std::vector<std::uint8_t> trayImageArgb(TrayIcon icon);

/** The image as a pixbuf. */
GObjectRef<GdkPixbuf> trayImagePixbuf(TrayIcon icon);

}  // namespace ombravel::platform
