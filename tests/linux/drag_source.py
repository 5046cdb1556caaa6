"""A small window to drag from, as a file manager or a text editor would be.

  drag_source.py FILE TEXT

The window sits at the screen's bottom-left corner (no window manager moves
it), clear of the windows under test, with two areas of 80x80 pixels: the left
one offers FILE as text/uri-list, the right one offers TEXT as plain text.
It prints
  ready X Y                 the screen position of the left area's centre
once mapped, then one line per drag:
  failed REASON             the drop target refused the drag, or nothing took it
  ended KIND ACTION         the drag is over (ACTION is GDK's action, 0 when none)
"""
import sys
import gi
gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk

SIZE = 80


def say(line):
    print(line, flush=True)


def area(kind, offer_targets, give):
    box = Gtk.EventBox()
    box.set_size_request(SIZE, SIZE)
    box.add(Gtk.Label(label=kind))
    targets = Gtk.TargetList.new([])
    offer_targets(targets)
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
    box.drag_source_set_target_list(targets)
    box.connect("drag-data-get", lambda _, context, data, info, time: give(data))
    box.connect("drag-failed", lambda _, context, result: say(f"failed {result.value_nick}") or False)
    box.connect("drag-end", lambda _, context: say(f"ended {kind} {int(context.get_selected_action())}"))
    return box


def main(path, text):
    window = Gtk.Window(title="drag source", decorated=False)
    row = Gtk.Box(orientation=Gtk.Orientation.HORIZONTAL, spacing=0)
    uri = GLib.filename_to_uri(path, None)
    row.pack_start(area("files", lambda t: t.add_uri_targets(0), lambda data: data.set_uris([uri])), False, False, 0)
    row.pack_start(area("text", lambda t: t.add_text_targets(0), lambda data: data.set_text(text, -1)), False, False, 0)
    window.add(row)
    screen_height = window.get_screen().get_height()
    window.move(0, screen_height - SIZE)
    window.connect("map-event", lambda *_: say(f"ready {SIZE // 2} {screen_height - SIZE // 2}"))
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
