// Ctrl+Alt+Shift+T on X11: a passive grab of the key on the root window in the four
// variants the lock keys make (plain, Caps Lock, Num Lock, both). Wayland lets no program
// grab keys; there the desktop portal binds it where the desktop offers global shortcuts.

#include "platform/global_shortcut.h"

#include "platform/linux/shortcuts/portal_shortcut.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include <array>
#include <cstdlib>
#include <cstring>

#undef Status  // Xlib's macro; the name is ours below

namespace ombravel::platform {

namespace {

constexpr unsigned kModifiers = ControlMask | Mod1Mask | ShiftMask;

/** The modifier bit Num Lock sets on this keyboard (usually Mod2). */
unsigned numLockMask(Display* display) {
  unsigned mask = 0;
  XModifierKeymap* map = XGetModifierMapping(display);
  const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
  for (int modifier = 0; modifier < 8 && numLock; ++modifier) {
    for (int key = 0; key < map->max_keypermod; ++key) {
      if (map->modifiermap[modifier * map->max_keypermod + key] == numLock) mask = 1u << modifier;
    }
  }
  XFreeModifiermap(map);
  return mask;
}

class X11Shortcut final : public GlobalShortcut {
 public:
  X11Shortcut(GdkDisplay* display, std::function<void()> pressed)
      : gdk_(display),
        display_(GDK_DISPLAY_XDISPLAY(display)),
        root_(DefaultRootWindow(display_)),
        key_(XKeysymToKeycode(display_, XK_t)),
        pressed_(std::move(pressed)) {
    gdk_window_add_filter(gdk_get_default_root_window(), onEvent, this);
  }
  ~X11Shortcut() override {
    disable();
    gdk_window_remove_filter(gdk_get_default_root_window(), onEvent, this);
  }

  void enable(std::function<void(Status)> done) override { done(grab()); }

  void disable() override {
    if (!enabled_) return;
    ungrab();
    enabled_ = false;
  }

  bool enabled() const override { return enabled_; }

 private:
  Status grab() {
    if (enabled_) return success();
    gdk_x11_display_error_trap_push(gdk_);
    for (const unsigned variant : variants()) XGrabKey(display_, key_, kModifiers | variant, root_, False, GrabModeAsync, GrabModeAsync);
    XSync(display_, False);
    if (gdk_x11_display_error_trap_pop(gdk_) != 0) {
      ungrab();  // another program holds at least one variant: take none
      return Status::failure(std::string(kShortcutTaken));
    }
    enabled_ = true;
    return success();
  }

  std::array<unsigned, 4> variants() const {
    const unsigned numLock = numLockMask(display_);
    return {0u, LockMask, numLock, LockMask | numLock};
  }

  void ungrab() {
    gdk_x11_display_error_trap_push(gdk_);
    for (const unsigned variant : variants()) XUngrabKey(display_, key_, kModifiers | variant, root_);
    XSync(display_, False);
    gdk_x11_display_error_trap_pop_ignored(gdk_);
  }

  static GdkFilterReturn onEvent(GdkXEvent* native, GdkEvent*, gpointer data) {
    auto* self = static_cast<X11Shortcut*>(data);
    const auto* event = static_cast<XEvent*>(native);
    if ((event->type != KeyPress && event->type != KeyRelease) || event->xkey.keycode != self->key_) {
      return GDK_FILTER_CONTINUE;
    }
    // Letting go of T ends the press whatever the other keys do (they may be released first).
    if (event->type == KeyRelease) {
      self->held_ = false;
      return GDK_FILTER_CONTINUE;
    }
    const unsigned lockKeys = LockMask | numLockMask(self->display_);
    if ((event->xkey.state & ~lockKeys) != kModifiers || !self->enabled_) return GDK_FILTER_CONTINUE;
    // A held key repeats its press; the timer should change once per press.
    if (!self->held_) {
      self->held_ = true;
      self->pressed_();
    }
    return GDK_FILTER_REMOVE;
  }

  GdkDisplay* gdk_;
  Display* display_;
  Window root_;
  KeyCode key_;
  std::function<void()> pressed_;
  bool enabled_ = false;
  bool held_ = false;
};

}  // namespace

std::unique_ptr<GlobalShortcut> GlobalShortcut::create(std::function<void()> pressed) {
  GdkDisplay* display = gdk_display_get_default();
  const char* session = std::getenv("XDG_SESSION_TYPE");
  const bool wayland = session && std::strcmp(session, "wayland") == 0;
  if (display && GDK_IS_X11_DISPLAY(display) && !wayland) return std::make_unique<X11Shortcut>(display, std::move(pressed));
  return makePortalShortcut(std::move(pressed));
}

}  // namespace ombravel::platform
