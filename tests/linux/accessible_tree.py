"""Prints, as JSON, the accessible tree of the program whose process id is the
first argument, as a screen reader sees it over AT-SPI: one entry per node
with its role, name, description and whether it is showing. The page's own
content (the engine's document) is left out.
Run with the session's DISPLAY and DBUS_SESSION_BUS_ADDRESS."""
import json, sys

import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi


def nodes(accessible, depth=0):
    role = accessible.get_role_name()
    states = accessible.get_state_set()
    yield {"role": role, "name": accessible.get_name(), "description": accessible.get_description(),
           "showing": states.contains(Atspi.StateType.SHOWING)}
    if role.startswith("document") or depth > 30:
        return
    for index in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(index)
        if child is not None:
            yield from nodes(child, depth + 1)


def main():
    pid = int(sys.argv[1])
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is not None and application.get_process_id() == pid:
            print(json.dumps(list(nodes(application))))
            return
    print("null")


if __name__ == "__main__":
    main()
