/* Tells Ombravel which program is in front: GNOME Shell shares this with no other program,
 * so Ombravel asks this extension, on the Shell's own session bus connection. */

const { Gio } = imports.gi;

const INTERFACE = `
<node>
  <interface name="com.tolvanderik.ombravel.FrontProgram">
    <!-- The focused window's process and its app id (Wayland) or class (X11); 0 and "" for none. -->
    <method name="Get">
      <arg type="i" direction="out" name="pid"/>
      <arg type="s" direction="out" name="window_class"/>
    </method>
  </interface>
</node>`;

const PATH = '/com/tolvanderik/ombravel/FrontProgram';

class FrontProgram {
  enable() {
    this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
    this._object.export(Gio.DBus.session, PATH);
  }

  disable() {
    this._object.unexport();
    this._object = null;
  }

  Get() {
    const window = global.display.focus_window;
    if (!window) return [0, ''];
    return [window.get_pid(), window.get_wm_class() ?? ''];
  }
}

function init() {
  return new FrontProgram();
}
