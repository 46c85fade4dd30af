"""Stand-ins for the desktop's services on the private session bus, each in its own process
so that it answers while a test waits for the program.

    desktop_services.py notifications        org.freedesktop.Notifications; prints each Notify
                                             as a JSON line; "action <id> <key>" emits ActionInvoked
    desktop_services.py idle-monitor <ms>    org.gnome.Mutter.IdleMonitor answering GetIdletime
    desktop_services.py screensaver          org.freedesktop.ScreenSaver; "active true|false"
                                             emits ActiveChanged
    desktop_services.py portal [refuse|ask]  org.freedesktop.portal.Desktop with GlobalShortcuts;
                                             prints each call as a JSON line; "press" emits
                                             Activated then Deactivated for the bound shortcut;
                                             with "refuse" the user declines every shortcut;
                                             with "ask" binding gives no key (as KDE's does) until
                                             "choose" stands for the user choosing one in the
                                             desktop's settings

Prints "ready" once it owns its name; ends when its standard input closes.
"""

import json
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

SERVICES = {
    "notifications": ("org.freedesktop.Notifications", "/org/freedesktop/Notifications", """
      <node><interface name="org.freedesktop.Notifications">
        <method name="GetServerInformation">
          <arg type="s" direction="out"/><arg type="s" direction="out"/>
          <arg type="s" direction="out"/><arg type="s" direction="out"/>
        </method>
        <method name="GetCapabilities"><arg type="as" direction="out"/></method>
        <method name="Notify">
          <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
          <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
          <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
        </method>
        <method name="CloseNotification"><arg type="u" direction="in"/></method>
        <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
      </interface></node>"""),
    "idle-monitor": ("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core", """
      <node><interface name="org.gnome.Mutter.IdleMonitor">
        <method name="GetIdletime"><arg type="t" direction="out"/></method>
      </interface></node>"""),
    "screensaver": ("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", """
      <node><interface name="org.freedesktop.ScreenSaver">
        <method name="GetActive"><arg type="b" direction="out"/></method>
        <signal name="ActiveChanged"><arg type="b"/></signal>
      </interface></node>"""),
}


PORTAL_XML = """
  <node>
    <interface name="org.freedesktop.portal.GlobalShortcuts">
      <method name="CreateSession"><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
      <method name="ListShortcuts">
        <arg type="o" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
      </method>
      <method name="BindShortcuts">
        <arg type="o" direction="in"/><arg type="a(sa{sv})" direction="in"/><arg type="s" direction="in"/>
        <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
      </method>
      <signal name="Activated"><arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/></signal>
      <signal name="Deactivated"><arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/></signal>
      <property name="version" type="u" access="read"/>
    </interface>
    <interface name="org.freedesktop.portal.Session">
      <method name="Close"/>
    </interface>
  </node>"""


def portal(mode):
    """The desktop portal's global shortcuts, answering each request with its Response signal."""
    name, path = "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop"
    node = Gio.DBusNodeInfo.new_for_xml(PORTAL_XML)
    shortcuts_interface, session_interface = node.interfaces
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    loop = GLib.MainLoop()
    bound = {}  # session path → (owner, [shortcut ids])
    chosen = {}  # owner → the key the user chose in the desktop's settings ("" none yet)

    def respond(sender, token, results, response=0):
        request = f"{path}/request/{sender[1:].replace('.', '_')}/{token}"
        bus.emit_signal(sender, request, "org.freedesktop.portal.Request", "Response",
                        GLib.Variant("(ua{sv})", (response, results)))

    def listed(sender, ids):
        return GLib.Variant("a(sa{sv})", [(shortcut_id, {"trigger_description": GLib.Variant("s", chosen[sender])})
                                          for shortcut_id in ids])

    def close_session(connection, sender, object_path, interface_name, method, parameters, invocation):
        print(json.dumps({"call": "Close", "session": object_path}), flush=True)
        bound.pop(object_path, None)
        invocation.return_value(None)

    def answer(connection, sender, object_path, interface_name, method, parameters, invocation):
        if method == "CreateSession":
            (options,) = parameters.unpack()
            session = f"{path}/session/{sender[1:].replace('.', '_')}/{options['session_handle_token']}"
            bus.register_object(session, session_interface, close_session, None, None)
            # The desktop remembers what a program bound before, in any session.
            bound[session] = (sender, ["toggle-timer"] if chosen.get(sender) else [])
            print(json.dumps({"call": "CreateSession"}), flush=True)
            invocation.return_value(GLib.Variant("(o)", (f"{path}/request/x/{options['handle_token']}",)))
            respond(sender, options["handle_token"], {"session_handle": GLib.Variant("s", session)})
        elif method == "ListShortcuts":
            session, options = parameters.unpack()
            print(json.dumps({"call": "ListShortcuts"}), flush=True)
            invocation.return_value(GLib.Variant("(o)", (f"{path}/request/x/{options['handle_token']}",)))
            respond(sender, options["handle_token"], {"shortcuts": listed(sender, bound[session][1])})
        elif method == "BindShortcuts":
            session, shortcuts, _, options = parameters.unpack()
            print(json.dumps({"call": "BindShortcuts", "shortcuts": shortcuts}), flush=True)
            invocation.return_value(GLib.Variant("(o)", (f"{path}/request/x/{options['handle_token']}",)))
            if mode == "refuse":
                respond(sender, options["handle_token"], {}, response=1)
                return
            ids = [shortcut_id for shortcut_id, _ in shortcuts]
            bound[session] = (sender, ids)
            chosen.setdefault(sender, "" if mode == "ask" else "Ctrl+Alt+Shift+T")
            respond(sender, options["handle_token"], {"shortcuts": listed(sender, ids if chosen[sender] else [])})

    def get_property(connection, sender, object_path, interface_name, property_name):
        return GLib.Variant("u", 1)

    def command(channel, condition):
        line = channel.readline()
        if not line:
            loop.quit()
            return False
        if line.split()[0] == "choose":
            for owner in chosen:
                chosen[owner] = "Ctrl+Alt+Shift+T"
        if line.split()[0] == "press":
            for session, (owner, ids) in bound.items():
                for shortcut_id in ids:
                    for signal in ("Activated", "Deactivated"):
                        bus.emit_signal(owner, path, "org.freedesktop.portal.GlobalShortcuts", signal,
                                        GLib.Variant("(osta{sv})", (session, shortcut_id, 0, {})))
        bus.flush_sync(None)
        print("done", flush=True)
        return True

    bus.register_object(path, shortcuts_interface, answer, get_property, None)
    Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.NONE,
                                   lambda *_: print("ready", flush=True), lambda *_: loop.quit())
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, command)
    loop.run()


def main():
    service = sys.argv[1]
    if service == "portal":
        return portal(mode=sys.argv[2] if len(sys.argv) > 2 else "bind")
    name, path, xml = SERVICES[service]
    interface = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    loop = GLib.MainLoop()
    shown = []
    active = [False]

    def answer(connection, sender, object_path, interface_name, method, parameters, invocation):
        if method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("Stand-in", "Ombravel tests", "1", "1.2")))
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["actions", "body"],)))
        elif method == "Notify":
            app, _, _, title, body, actions, _, _ = parameters.unpack()
            shown.append(title)
            print(json.dumps({"id": len(shown), "app": app, "title": title, "body": body, "actions": actions}), flush=True)
            invocation.return_value(GLib.Variant("(u)", (len(shown),)))
        elif method == "GetIdletime":
            invocation.return_value(GLib.Variant("(t)", (int(sys.argv[2]),)))
        elif method == "GetActive":
            invocation.return_value(GLib.Variant("(b)", (active[0],)))
        else:
            invocation.return_value(None)

    def command(channel, condition):
        line = channel.readline()
        if not line:
            loop.quit()
            return False
        words = line.split()
        if words[0] == "action":
            bus.emit_signal(None, path, name, "ActionInvoked", GLib.Variant("(us)", (int(words[1]), words[2])))
        elif words[0] == "active":
            active[0] = words[1] == "true"
            bus.emit_signal(None, path, name, "ActiveChanged", GLib.Variant("(b)", (active[0],)))
        bus.flush_sync(None)
        print("done", flush=True)
        return True

    bus.register_object(path, interface, answer, None, None)
    Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.NONE,
                                   lambda *_: print("ready", flush=True), lambda *_: loop.quit())
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, command)
    loop.run()


if __name__ == "__main__":
    main()
