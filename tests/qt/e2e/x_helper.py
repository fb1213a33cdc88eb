#!/usr/bin/python3
"""A small X client the end-to-end tests start on their desktop (python3-xlib):

    x_helper.py window TITLE X Y WIDTH HEIGHT
        another program's window: mapped at that place, it stays until ended

It prints "ready" once it is in place, and runs until its process is ended.
"""

import sys

sys.dont_write_bytecode = True


def window(title, x, y, width, height):
    from Xlib import X, display
    connection = display.Display()
    screen = connection.screen()
    made = screen.root.create_window(int(x), int(y), int(width), int(height), 0, screen.root_depth,
                                     X.InputOutput, X.CopyFromParent, background_pixel=screen.white_pixel,
                                     event_mask=X.ExposureMask)
    made.set_wm_name(title)
    made.change_property(connection.intern_atom("_NET_WM_NAME"), connection.intern_atom("UTF8_STRING"), 8,
                         title.encode("utf-8"))
    made.map()
    connection.sync()
    print("ready", flush=True)
    while True:
        connection.next_event()


def main(argv):
    if len(argv) == 6 and argv[0] == "window":
        return window(*argv[1:])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
