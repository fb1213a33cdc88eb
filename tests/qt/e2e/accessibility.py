"""Reads the program's windows through AT-SPI (Debian's python3-gi with
gir1.2-atspi-2.0), as a screen reader would."""

import os

ROLE_KINDS = {"text": "text", "entry": "text", "password text": "text",
              "push button": "button", "label": "label"}


class Node:
    """What one accessible object showed when it was read."""

    def __init__(self, accessible, atspi, depth=0):
        self.accessible = accessible
        self.role = accessible.get_role_name()
        self.kind = ROLE_KINDS.get(self.role, self.role)
        self.name = accessible.get_name() or ""
        self.description = accessible.get_description() or ""
        self.states = {state.value_nick for state in accessible.get_state_set().get_states()}
        try:
            rect = accessible.get_extents(atspi.CoordType.SCREEN)
            self.extents = (rect.x, rect.y, rect.width, rect.height)
        except Exception:  # noqa: BLE001 - not every object is a component
            self.extents = None
        self.text = None
        if self.kind == "text":
            self.text = atspi.Text.get_text(accessible, 0, -1)
        self.children = []
        if depth < 6:
            for index in range(accessible.get_child_count()):
                child = accessible.get_child_at_index(index)
                if child is not None:
                    self.children.append(Node(child, atspi, depth + 1))

    @property
    def focused(self):
        return "focused" in self.states

    @property
    def showing(self):
        return "showing" in self.states

    def descendants(self):
        for child in self.children:
            yield child
            yield from child.descendants()

    def controls(self):
        """The window's widgets, in tree order, without containers."""
        return [node for node in self.descendants() if node.kind in ("text", "button", "label")]

    def find(self, kind, name):
        found = [node for node in self.controls() if node.kind == kind and node.name == name]
        return found[0] if len(found) == 1 else None

    def centre(self):
        x, y, width, height = self.extents
        return x + width // 2, y + height // 2

    def __repr__(self):
        value = f" text={self.text!r}" if self.text is not None else ""
        return f"<{self.role} {self.name!r}{value} {sorted(self.states & {'focused', 'showing', 'active'})}>"

    def dump(self, indent=0):
        lines = [" " * indent + repr(self) + f" {self.extents}"
                 + (f" description={self.description!r}" if self.description else "")]
        for child in self.children:
            lines.append(child.dump(indent + 2))
        return "\n".join(lines)


class Accessibility:
    """The test's own AT-SPI client, on the desktop's session bus."""

    def __init__(self, env):
        # libatspi finds the accessibility bus through the session bus (or the
        # X root window), so both must be those of the test desktop.
        os.environ["DISPLAY"] = env["DISPLAY"]
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SESSION_BUS_ADDRESS"]
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib
        self.atspi = Atspi
        self._context = GLib.MainContext.default()
        # The default 800 ms per call is short while the program starts on a busy machine.
        Atspi.set_timeout(5000, 20000)
        Atspi.init()
        self.activated = []  # (title, pid) of every window that became active
        self._listener = Atspi.EventListener.new(self._on_event)
        for event in ("window:activate", "window:create", "object:state-changed:active"):
            self._listener.register(event)

    def _on_event(self, event, *_):
        if event.type == "object:state-changed:active" and not event.detail1:
            return
        try:
            title = event.source.get_name()
            pid = event.source.get_process_id()
        except Exception:  # noqa: BLE001 - the program may be gone already
            title, pid = "?", 0
        self.activated.append((title, pid))

    def pump(self):
        """Delivers pending events; called by every poll."""
        for _ in range(1000):
            if not self._context.iteration(False):
                break

    def application(self, pid):
        """The program's application object, or None while it has not registered."""
        desktop = self.atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            child = desktop.get_child_at_index(index)
            try:
                if child is not None and child.get_process_id() == pid:
                    # Read everything afresh from the program: libatspi would keep
                    # names and descriptions whose change events we do not listen to.
                    child.set_cache_mask(self.atspi.Cache.NONE)
                    child.clear_cache()
                    return child
            except Exception:  # noqa: BLE001 - an application that just ended
                continue
        return None

    def showing_windows(self, application):
        """Snapshots of the program's top-level windows that are on screen."""
        windows = []
        for index in range(application.get_child_count()):
            child = application.get_child_at_index(index)
            if child is None:
                continue
            states = child.get_state_set()
            if states.contains(self.atspi.StateType.SHOWING):
                windows.append(Node(child, self.atspi))
        return windows
