#!/usr/bin/env python3
"""A screen-reader client over AT-SPI for the reload benchmark, run by bench/reload_cases.

Starts the program given after "--" on the accessibility bus of the session, waits until it
shows on the registry, walks every element shown and every row of each list over AT-SPI (name,
extents and state of each, as a screen reader's review mode reads them), then listens to the
events a screen reader follows until the program ends, and prints what it read and heard on
stderr. The program must wait for the walk before it reloads (KESTREL_BENCH_SETTLE_SECONDS).
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

LISTENED = [
    "object:children-changed",
    "object:state-changed",
    "object:property-change:accessible-name",
    "object:property-change:accessible-description",
    "object:text-changed",
    "object:visible-data-changed",
    "object:active-descendant-changed",
    "focus:",
]


def walk(element, depth=0):
    """Reads `element` and what is under it; returns how many elements were read."""
    try:
        states = element.getState()
        role = element.getRole()
        shown = states.contains(pyatspi.STATE_SHOWING)
        rows_and_roots = (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_APPLICATION)
        if not shown and role not in rows_and_roots:
            return 0
        element.name
        if role != pyatspi.ROLE_APPLICATION:
            element.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        count = 1
        for i in range(element.childCount):
            count += walk(element.getChildAtIndex(i), depth + 1)
        return count
    except Exception as failure:  # an element gone while walking
        if depth == 0:
            print(f"atspi_reader: {failure}", file=sys.stderr)
        return 0


def find_application(name, timeout):
    end = time.time() + timeout
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            application = desktop.getChildAtIndex(i)
            if application is not None and application.name == name:
                return application
        time.sleep(0.5)
    return None


def main():
    separator = sys.argv.index("--")
    program = sys.argv[separator + 1:]
    name = program[0].rsplit("/", 1)[-1]
    process = subprocess.Popen(program)
    heard = {"count": 0}

    def on_event(event):
        heard["count"] += 1

    application = find_application(name, 120)
    if application is None:
        print("atspi_reader: the program did not show on the accessibility bus", file=sys.stderr)
        process.wait()
        return 1
    # The window and its lists come once the program has signed in and loaded: walk until a
    # walk reads the rows of a list.
    started = time.time()
    read = walk(application)
    while read < 1000 and time.time() - started < 60 and process.poll() is None:
        time.sleep(1)
        started = time.time()
        read = walk(application)
    print(f"atspi_reader: walked {read} elements in {time.time() - started:.1f} s",
          file=sys.stderr)
    for kind in LISTENED:
        pyatspi.Registry.registerEventListener(on_event, kind)

    def stop_when_done():
        if process.poll() is None:
            return True
        pyatspi.Registry.stop()
        return False

    GLib.timeout_add(200, stop_when_done)
    pyatspi.Registry.start()
    print(f"atspi_reader: heard {heard['count']} events", file=sys.stderr)
    return process.returncode


if __name__ == "__main__":
    sys.exit(main())
