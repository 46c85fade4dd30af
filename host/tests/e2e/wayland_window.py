"""Another program's window on the Wayland display: a plain GTK window with the app id given.

    wayland_window.py <app id>

Prints "ready" once the window is mapped; each line "token" on its standard input is answered
with "<activation token>", made by the compositor for this program (as a launcher hands one to
the program it starts). Ends when its standard input closes.
"""

import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gio, GLib, Gtk  # noqa: E402


def main():
    GLib.set_prgname(sys.argv[1])
    Gdk.set_allowed_backends("wayland")
    Gtk.init()
    window = Gtk.Window(title=sys.argv[1])
    window.set_default_size(400, 300)
    window.connect("map-event", lambda *_: print("ready", flush=True))
    launched = Gio.AppInfo.create_from_commandline("true", sys.argv[1], Gio.AppInfoCreateFlags.NONE)

    def command(channel, condition):
        if not channel.readline():
            Gtk.main_quit()
            return False
        context = Gdk.Display.get_default().get_app_launch_context()
        print(context.get_startup_notify_id(launched, []), flush=True)
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, command)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
