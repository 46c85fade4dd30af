// The three tray images, drawn with cairo: a light clock face when idle, the face with a
// red dot instead of the hands while a timer runs, and the idle face with an amber dot at
// its upper right when the program wants attention.

#include "platform/linux/tray/tray_images.h"

#include <cairo.h>
#include <gdk/gdk.h>

#include <cmath>

namespace ombravel::platform {

namespace {

constexpr double kCentre = kTrayImageSize / 2.0;

cairo_surface_t* drawTrayImage(TrayIcon icon) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kTrayImageSize, kTrayImageSize);
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);

  // The face: a light outline with a faint dark rim so it reads on light panels too.
  cairo_arc(cr, kCentre, kCentre, 25, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  cairo_set_line_width(cr, 8);
  cairo_stroke_preserve(cr);
  cairo_set_source_rgb(cr, 0.96, 0.96, 0.98);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);

  if (icon == TrayIcon::Running) {
    cairo_arc(cr, kCentre, kCentre, 12, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.90, 0.22, 0.21);
    cairo_fill(cr);
  } else {
    cairo_set_source_rgb(cr, 0.96, 0.96, 0.98);
    cairo_set_line_width(cr, 5);
    cairo_move_to(cr, kCentre, kCentre);
    cairo_line_to(cr, kCentre, kCentre - 15);  // minute hand at twelve
    cairo_move_to(cr, kCentre, kCentre);
    cairo_line_to(cr, kCentre + 10, kCentre + 6);  // hour hand at four
    cairo_stroke(cr);
  }
  if (icon == TrayIcon::Attention) {
    cairo_arc(cr, 50, 14, 11, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.96, 0.65, 0.14);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

}  // namespace

std::vector<std::uint8_t> trayImageArgb(TrayIcon icon) {
  cairo_surface_t* surface = drawTrayImage(icon);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::vector<std::uint8_t> argb;
  argb.reserve(kTrayImageSize * kTrayImageSize * 4);
  for (int y = 0; y < kTrayImageSize; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < kTrayImageSize; ++x) {
      // cairo keeps premultiplied native-endian words; the tray protocol wants plain ARGB bytes.
      const std::uint32_t pixel = row[x];
      const std::uint32_t alpha = pixel >> 24;
      const auto plain = [alpha](std::uint32_t channel) {
        return static_cast<std::uint8_t>(alpha ? std::min<std::uint32_t>(255, channel * 255 / alpha) : 0);
      };
      argb.push_back(static_cast<std::uint8_t>(alpha));
      argb.push_back(plain((pixel >> 16) & 0xFF));
      argb.push_back(plain((pixel >> 8) & 0xFF));
      argb.push_back(plain(pixel & 0xFF));
    }
  }
  cairo_surface_destroy(surface);
  return argb;
}

GObjectRef<GdkPixbuf> trayImagePixbuf(TrayIcon icon) {
  cairo_surface_t* surface = drawTrayImage(icon);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, kTrayImageSize, kTrayImageSize);
  cairo_surface_destroy(surface);
  return GObjectRef<GdkPixbuf>(pixbuf);
}

}  // namespace ombravel::platform
