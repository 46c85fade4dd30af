// GtkStatusIcon is deprecated, and it is exactly the XEmbed icon that older trays need.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include "platform/linux/tray/xembed_icon.h"

#include <gdk/gdkx.h>

#include "platform/linux/tray/tray_images.h"
#include "platform/linux/tray/tray_menu.h"

namespace ombravel::platform {

// The icon is made lazily, so hiding before the first show does nothing, and on a non-X11 display
// icon_ stays null.
void XembedIcon::setVisible(bool visible) {
  // Only X11 trays embed icons; on Wayland GTK cannot make one.
  if (visible && !icon_ && GDK_IS_X11_DISPLAY(gdk_display_get_default())) create();
  if (icon_) gtk_status_icon_set_visible(icon_.get(), visible);
}

bool XembedIcon::embedded() const { return icon_ && gtk_status_icon_is_embedded(icon_.get()); }

// The owner updates look_ first; this only pushes the flagged parts to GTK. A change that comes
// before the icon exists can be dropped, since create() reads the whole look.
void XembedIcon::changed(LookChange change) {
  if (!icon_) return;
  if (change.icon) gtk_status_icon_set_from_pixbuf(icon_.get(), trayImagePixbuf(look_.icon).get());
  if (change.title) gtk_status_icon_set_title(icon_.get(), look_.title.c_str());
  if (change.tooltip) gtk_status_icon_set_tooltip_text(icon_.get(), look_.tooltip.c_str());
}

void XembedIcon::create() {
  icon_.reset(gtk_status_icon_new_from_pixbuf(trayImagePixbuf(look_.icon).get()));
  gtk_status_icon_set_tooltip_text(icon_.get(), look_.tooltip.c_str());
  gtk_status_icon_set_title(icon_.get(), look_.title.c_str());
  // GTK keeps a bare pointer to this object and takes no ownership, so the object must stay at its
  // address while the icon can emit signals.
  g_signal_connect(icon_.get(), "activate", G_CALLBACK(+[](GtkStatusIcon* icon, gpointer data) {
                     GdkRectangle area{};
                     // The tray may not know where the icon is. The click then carries no
                     // rectangle, rather than the zeroed one, which would read as a real place at
                     // 0,0.
                     const bool placed = gtk_status_icon_get_geometry(icon, nullptr, &area, nullptr);
                     static_cast<const XembedIcon*>(data)->actions_.leftClick(
                         placed ? std::optional(ScreenRect{area.x, area.y, area.width, area.height}) : std::nullopt);
                   }),
                   this);
  g_signal_connect(icon_.get(), "popup-menu", G_CALLBACK(+[](GtkStatusIcon*, guint, guint, gpointer data) {
                     popUpTrayMenu(static_cast<const XembedIcon*>(data)->actions_);
                   }),
                   this);
}

}  // namespace ombravel::platform
