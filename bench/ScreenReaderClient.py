#!/usr/bin/python3
"""A screen reader's client of the accessibility bus, for the screen-reader
benchmark (bench/ScreenReaderBench.cpp), which starts it. It writes what it
finds a line at a time on standard output.

  ScreenReaderClient.py requests APPLICATION
      Asks for each row of the list in each of the application's windows
      "ten lines of 16 MiB", "ten short lines" and "stock list" the
      requests a screen reader makes of a row, each timed from the call to
      its answer: "request WINDOW REQUEST MEDIAN_MS MAX_MS" for each. Then
      holds every row, asks again of each, and writes "held WINDOW STANDING
      ROWS": how many still stand for their lines. Fields are separated by
      tabs. Nothing is cached, so
      that every request goes to the program.

  ScreenReaderClient.py listen APPLICATION
      Listens to every event, and asks of each what a screen reader asks:
      the source's name, role, states and place in its parent, and the same
      of an object the event is about (a child added). Writes "ready" once
      the program knows it listens, and "marker SECONDS" when it has dealt
      with the name change of a window, SECONDS on the monotonic clock: the
      benchmark sends one after what it times, and the events come in order.
"""

import statistics
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

WINDOWS = ["ten lines of 16 MiB", "ten short lines", "stock list"]
ROUNDS = 5


def application(name):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        found = desktop.get_child_at_index(index)
        if found is not None and found.get_name() == name:
            return found
    raise SystemExit(f"no application {name!r} on the bus")


def window_list(app, title):
    for index in range(app.get_child_count()):
        window = app.get_child_at_index(index)
        if window.get_name() == title:
            lists = [window.get_child_at_index(n) for n in range(window.get_child_count())]
            lists = [found for found in lists if found.get_role() == Atspi.Role.LIST]
            if len(lists) == 1:
                return lists[0]
    raise SystemExit(f"no window {title!r} with one list")


# What a screen reader asks of a row, in the order it asks.
REQUESTS = [
    ("GetState", lambda row: row.get_state_set()),
    ("GetIndexInParent", lambda row: row.get_index_in_parent()),
    ("GetExtents", lambda row: row.get_extents(Atspi.CoordType.SCREEN)),
    ("GetName", lambda row: row.get_name()),
    ("GetRole", lambda row: row.get_role()),
]


def timed(call):
    start = time.perf_counter()
    result = call()
    return result, (time.perf_counter() - start) * 1e3


def requests(name):
    app = application(name)
    app.set_cache_mask(Atspi.Cache.NONE)
    for title in WINDOWS:
        listbox = window_list(app, title)
        count = listbox.get_child_count()
        times = {"GetChildAtIndex": []}
        times.update((request, []) for request, _ in REQUESTS)
        names = [None] * count
        for _ in range(ROUNDS):
            for index in range(count):
                row, took = timed(lambda: listbox.get_child_at_index(index))
                times["GetChildAtIndex"].append(took)
                for request, call in REQUESTS:
                    answer, took = timed(lambda: call(row))
                    times[request].append(took)
                    if request == "GetName":
                        names[index] = answer
        for request, samples in times.items():
            print(f"request\t{title}\t{request}\t{statistics.median(samples):.4f}\t{max(samples):.4f}", flush=True)
        # Held while the others are asked for, as a screen reader keeps the
        # rows it has read: each must still be its line.
        held = [listbox.get_child_at_index(index) for index in range(count)]
        standing = 0
        for index, row in enumerate(held):
            try:
                standing += row.get_name() == names[index] and row.get_index_in_parent() == index
            except GLib.Error:  # the program knows it no more
                pass
        print(f"held\t{title}\t{standing}\t{count}", flush=True)


def ask_of(accessible):
    if not isinstance(accessible, Atspi.Accessible):
        return None
    try:
        accessible.get_name()
        role = accessible.get_role()
        accessible.get_state_set()
        accessible.get_index_in_parent()
        return role
    except GLib.Error:  # gone already
        return None


def listen(name):
    app = application(name)
    app.set_cache_mask(Atspi.Cache.NONE)

    def hear(event):
        role = ask_of(event.source)
        ask_of(event.any_data)
        if event.type == "object:property-change:accessible-name" and role == Atspi.Role.FRAME:
            print(f"marker {time.monotonic():.6f}", flush=True)

    listener = Atspi.EventListener.new(hear)
    for kind in ["object:", "window:", "focus:"]:
        listener.register(kind)
    # Once an answer has come back from the program, it has had the
    # registry's word that someone listens, which was sent before.
    app.get_child_count()
    print("ready", flush=True)
    GLib.MainLoop().run()


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("requests", "listen"):
        print(__doc__, file=sys.stderr)
        return 2
    Atspi.set_timeout(60_000, -1)
    (requests if sys.argv[1] == "requests" else listen)(sys.argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
