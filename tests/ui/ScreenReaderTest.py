#!/usr/bin/python3
"""The window as a screen reader meets it, through the real AT-SPI bus.

Starts an X server, a session bus and the accessibility bus of its own, runs
the program under them with Qt's accessibility on, and drives it as a blind
user would: finds the window and its controls by role and name, types lines
into the edit box, tabs into the list and copies the line it lands on, opens
and closes the list's menu from the keyboard with the window staying
active, arrows through the list while listening to the events a screen
reader speaks from, selects a line through AT-SPI, reads the lines back,
pastes a line holding NUL and adds lines above the others while a caching
client reads every line, clears the list, holds the rows of lines of 3 MiB
while asking for the others, gives lines with marks and a long line, puts
line breaks into the edit box through AT-SPI, and reads the save dialog's
name field; then hears who tells of a line added and of the list emptied,
reads the ends of long lines outside the BMP, which lines say they show and
which has the focus, and the edit box's text between offsets; the program
must not warn of stale objects meanwhile.
Every step waits for what it needs (the clipboard handing over the text,
the keyboard in a dialog, an answer), never for a time. Everything it
started is ended on every path.

With --german, run in a German locale (tests/support/run-in-locale), it
meets the window as a German user does instead: the controls' names and
what is announced are German, the captions as they are.

Usage: ScreenReaderTest.py [--german] PROGRAM
"""

import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

STEP_SECONDS = 30  # the longest wait for any one thing, on a slow machine
WHOLE_SECONDS = 150  # the whole run, after which it gives up cleanly


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def become_subreaper():
    # Services that the buses start outlive their parents; as the reaper of
    # every orphan below this process, the test can end them all.
    PR_SET_CHILD_SUBREAPER = 36
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def children_of(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(entry))
    return found


def end_everything(started):
    """Ends what was started, newest first, then every orphan left."""
    for process in reversed(started):
        if process.poll() is None:
            process.terminate()
    deadline = time.monotonic() + 10
    for process in reversed(started):
        try:
            process.wait(max(0.1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    for _ in range(50):
        left = children_of(os.getpid())
        if not left:
            return
        for pid in left:
            try:
                os.kill(pid, signal.SIGTERM if _ < 25 else signal.SIGKILL)
            except ProcessLookupError:
                pass
        time.sleep(0.1)
        for pid in left:
            try:
                os.waitpid(pid, os.WNOHANG)
            except ChildProcessError:
                pass


def read_line_from(fd, what):
    """A line that a starting server writes to fd once it is ready."""
    deadline = time.monotonic() + STEP_SECONDS
    data = b""
    os.set_blocking(fd, False)
    while not data.endswith(b"\n"):
        check(time.monotonic() < deadline, f"{what} did not start")
        try:
            chunk = os.read(fd, 256)
        except BlockingIOError:
            time.sleep(0.02)
            continue
        check(chunk, f"{what} ended before it was ready")
        data += chunk
    os.close(fd)
    return data.decode().strip()


def start_x_server(started, env):
    # Without the server's key repeat (-r): a key that xdotool holds down
    # longer than the repeat delay, as a loaded machine can make it, is
    # typed once all the same.
    read_end, write_end = os.pipe()
    started.append(subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-r"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env))
    os.close(write_end)
    env["DISPLAY"] = ":" + read_line_from(read_end, "Xvfb")


def start_session_bus(started, env):
    read_end, write_end = os.pipe()
    started.append(subprocess.Popen(
        ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={write_end}"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env))
    os.close(write_end)
    env["DBUS_SESSION_BUS_ADDRESS"] = read_line_from(read_end, "dbus-daemon")


def enable_accessibility(env):
    """What a desktop's accessibility setting does: the accessibility bus is
    started and marked enabled, so that toolkits turn their bridges on."""
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                    "variant:boolean:true"], env=env, check=True, stdout=subprocess.DEVNULL, timeout=STEP_SECONDS)


class Listener:
    """The events a screen reader speaks from, as they come."""

    KINDS = ["focus:", "object:state-changed:focused", "object:state-changed:selected",
             "object:children-changed", "window:activate", "window:deactivate", "object:state-changed:active"]

    def __init__(self, pyatspi, context):
        self.pyatspi = pyatspi
        self.context = context
        self.heard = []
        self.log = []  # everything, in order
        pyatspi.Registry.registerEventListener(self.hear, *self.KINDS)

    def hear(self, event):
        try:
            role = event.source.getRole()
            name = event.source.name
        except Exception:  # the source may be gone already
            role, name = None, ""
        self.heard.append((event.type, role, name, event.detail1))
        self.log.append(self.heard[-1])
        if os.environ.get("SCREEN_READER_TRACE"):
            print("heard", self.heard[-1], file=sys.stderr)

    def pump(self):
        while self.context.iteration(False):
            pass

    def after(self, act, *expected):
        """Acts, then waits until every expected event has been heard since,
        in any order: one action brings several, in the toolkit's order."""
        self.pump()
        self.heard.clear()
        act()
        deadline = time.monotonic() + STEP_SECONDS
        missing = list(expected)
        while missing:
            self.pump()
            for what, test in list(missing):
                for index, event in enumerate(self.heard):
                    if test(*event):
                        del self.heard[index]
                        missing.remove((what, test))
                        break
            check(not missing or time.monotonic() < deadline,
                  f"never heard {[what for what, _ in missing]}; heard {self.heard}")
            time.sleep(0.02)

    def wait_until(self, what, condition):
        deadline = time.monotonic() + STEP_SECONDS
        while not condition():
            check(time.monotonic() < deadline, f"timed out waiting for {what}")
            self.pump()
            time.sleep(0.02)


class Announcements:
    """What the program has screen readers speak wherever the focus is: from
    Qt 6.8 an announcement event with the text, sent by the object that
    tells it; before it a notification that shows itself, named with the
    text, whose parent tells it. Keeps what was told and, for each, the role
    and name of who told it."""

    def __init__(self, pyatspi):
        self.heard = []
        self.told_by = {}
        pyatspi.Registry.registerEventListener(self.hear, "object:announcement", "object:state-changed:showing")

    def hear(self, event):
        try:
            if event.type == "object:announcement":
                message, teller = event.any_data, event.source
            elif event.detail1 == 1:
                message, teller = event.source.name, event.source.parent
            else:
                return
        except Exception:  # the source may be gone already
            return
        self.heard.append(message)
        try:
            self.told_by.setdefault(message, (teller.getRole(), teller.name))
        except Exception:  # a notification's parent: gone with it
            pass


# Roles are compared as roles: their names differ between AT-SPI versions
# ("push button" became "button").
def focus_on(role, name):
    return (f"the focus on {role} {name!r}",
            lambda kind, r, n, _: kind.startswith("focus") and r == role and n == name)


def selected(name, state):
    return (f"{name!r} {'selected' if state else 'unselected'}",
            lambda kind, _, n, detail: kind == "object:state-changed:selected" and n == name and detail == state)


def children_changed(change, list_role):
    return (f"the list's children-changed:{change}",
            lambda kind, role, _, __: kind == f"object:children-changed:{change}" and role == list_role)


def find_application(pyatspi, listener, name):
    found = []

    def look():
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            if application is not None and application.name == name:
                found.append(application)
                return True
        return False

    listener.wait_until(f"the application {name!r} on the bus", look)
    return found[0]


def control(frame, role, name):
    matches = [frame.getChildAtIndex(index) for index in range(frame.childCount)]
    matches = [child for child in matches if child.getRole() == role and child.name == name]
    check(len(matches) == 1, f"the window has {len(matches)} {role} named {name!r}")
    return matches[0]


def states(accessible, pyatspi):
    return {pyatspi.stateToString(state) for state in accessible.getState().getStates()}


def rows(listbox):
    return [listbox.getChildAtIndex(index).name for index in range(listbox.childCount)]


def do_action(accessible, action_name):
    action = accessible.queryAction()
    names = [action.getName(index) for index in range(action.nActions)]
    check(action_name in names, f"{accessible.name!r} has no action {action_name!r}, only {names}")
    check(action.doAction(names.index(action_name)), f"{action_name!r} on {accessible.name!r} failed")


def run(program, env, started, driving):
    start_x_server(started, env)
    start_session_bus(started, env)
    enable_accessibility(env)
    os.environ.update(env)

    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
    import pyatspi

    # A screen reader gives up on an answer after 800 ms, so as not to hang
    # on a program that does; the test waits for each answer as long as for
    # anything else, which a loaded machine can need.
    Atspi.set_timeout(STEP_SECONDS * 1000, -1)

    listener = Listener(pyatspi, GLib.MainContext.default())
    program_env = dict(env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    # What the program says goes with a failure's report.
    program_log = open(os.path.join(env["HOME"], "program.log"), "w+")
    started.append(subprocess.Popen([program], env=program_env, stdout=program_log, stderr=subprocess.STDOUT))
    try:
        driving(pyatspi, listener, program, env)
        check(started[-1].poll() is None, f"the program ended on its own, with {started[-1].returncode}")
        check_no_stale_objects(program_log)
    except Failure:
        program_log.seek(0)
        print(f"The program said:\n{program_log.read()[-4000:]}", file=sys.stderr)
        raise
    finally:
        program_log.close()


def check_no_stale_objects(program_log):
    """Fails if the program's output has what the toolkit's bridge says
    when a client asks for an object that it still has but that no longer
    stands for anything."""
    program_log.seek(0)
    stale = [line for line in program_log.read().splitlines() if "Accessible invalid" in line]
    check(not stale, f"the program warned {len(stale)} times of stale objects: {stale[:3]}")


def clipboard_text(env):
    """What a program pasting now gets from the clipboard, as bytes; None
    while nobody holds it."""
    read = subprocess.run(["xclip", "-selection", "clipboard", "-out", "-target", "UTF8_STRING"], env=env,
                          capture_output=True, timeout=STEP_SECONDS)
    return read.stdout if read.returncode == 0 else None


def paste(text, env):
    """Puts text on the clipboard, as another program does; xclip stays in
    the background to hand it over, until the run ends. Returns once the
    clipboard hands over text: xclip's request to take it goes to the X
    server only when its background half first runs, after the xclip that
    the test waits for has ended, and until then the clipboard's owner is
    the one before, whose text a paste would get. The program asks the
    server for the owner at each paste; what it keeps of an owner, the
    kinds of data offered, is the same for every xclip."""
    subprocess.run(["xclip", "-selection", "clipboard"], input=text, env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=STEP_SECONDS)
    deadline = time.monotonic() + STEP_SECONDS
    while clipboard_text(env) != text:
        check(time.monotonic() < deadline, f"the clipboard never held {text[:40]!r}")
        time.sleep(0.02)


def lines_read_by_a_caching_client(listener, application, listbox, edit, keys, env):
    """A line holding NUL is pasted, and lines are added above the others,
    while a client that keeps what it has read (libatspi's cache) reads
    every line after each: it must read each line's own name, the whole of
    it, and the items it held must still be their lines, moved down.
    Gives the items held, for after Clear."""
    from gi.repository import Atspi
    import pyatspi

    keys("Tab", "Tab")()
    listener.wait_until("the focus back in the edit box", lambda: "focused" in states(edit, pyatspi))
    application.set_cache_mask(Atspi.Cache.ALL)
    first = ["a = $00000061", "b = $00000062", "c = $00000063"]
    held = [listbox.getChildAtIndex(index) for index in range(listbox.childCount)]
    check([item.name for item in held] == first, f"the lines before: {[item.name for item in held]}")
    announcements = Announcements(pyatspi)
    lines = list(first)

    def added(what, act, line, at):
        lines.insert(at, line)
        act()
        listener.wait_until(what, lambda: listbox.childCount == len(lines))
        check(rows(listbox) == lines, f"after {what}, the client read {rows(listbox)}")
        now = [(item.name, item.getIndexInParent()) for item in held]
        check(now == [(name, lines.index(name)) for name in first], f"after {what}, the items held are {now}")
        listener.wait_until(f"the announcement of {line!r}", lambda: line in announcements.heard)

    # The bus carries no NUL: the row's mark stands for it, in the name and
    # in what is announced, and the line ends with its own code.
    paste(b"ab\0cd", env)
    added("the line with a NUL", keys("ctrl+a", "ctrl+v", "Return"), "ab[NUL]cd = $00672694", 1)
    check(listbox.getChildAtIndex(1).name.endswith(" = $00672694"), "the line with a NUL lost its code")
    added("a line above all", keys("ctrl+a", "0", "Return"), "0 = $00000030", 0)
    # What follows reads from the program again.
    application.set_cache_mask(Atspi.Cache.NONE)
    return held


def code_line(text):
    """The line Get Code lists for text (bytes): the text, " = $" and its
    ELF hash, the System V ABI's, as eight upper-case hex digits."""
    h = 0
    for byte in text:
        h = ((h << 4) + byte) & 0xFFFFFFFF
        g = h & 0xF0000000
        if g:
            h ^= g >> 24
        h &= ~g & 0xFFFFFFFF
    return f"{text.decode('utf-8', 'replace')} = ${h:08X}"


def items_of_huge_lines(listener, listbox, clear, keys, env):
    """From an empty list, the focus in the edit box: lines of 3 MiB that
    differ in their last byte. The rows a client holds stay their lines
    while it asks for the others and as a line is added above them, and
    end with Clear."""
    size = 3 << 20
    texts = [b"x" * size + letter for letter in (b"a", b"b", b"c", b"d")]
    for count, text in enumerate(texts, 1):
        paste(text, env)
        keys("ctrl+a", "ctrl+v", "Return")()
        listener.wait_until(f"{count} lines of 3 MiB", lambda: listbox.childCount == count)
    given = ["x" * 64 + "\u2026" + "x" * 63 + text[-1:].decode() + f" [{size + 1} characters]"
             + code_line(text)[size + 1:] for text in texts]
    held = [listbox.getChildAtIndex(index) for index in range(len(texts))]

    def held_now():
        found = []
        for row in held:
            try:
                found.append((row.name, row.getIndexInParent()))
            except Exception:  # the program knows it no more
                found.append(None)
        return found

    check(held_now() == [(name, index) for index, name in enumerate(given)],
          f"the rows held, once all were asked for: {[str(row)[-60:] for row in held_now()]}")
    keys("ctrl+a", "0", "Return")()
    listener.wait_until("a line above them", lambda: listbox.childCount == len(texts) + 1)
    check(held_now() == [(name, index + 1) for index, name in enumerate(given)],
          f"the rows held, once a line was added above: {[str(row)[-60:] for row in held_now()]}")
    do_action(clear, "Press")
    listener.wait_until("an empty list", lambda: listbox.childCount == 0)
    check(all(row is None or row[0] == "" for row in held_now()), f"rows held still answer after Clear: {held_now()}")


def what_the_bus_carries(pyatspi, listener, frame, listbox, edit, keys, env):
    """With the list empty and the focus in the edit box: lines that look
    different sound different, a long line is given as its ends and its
    length, a run of one mark once with how many, no way into the edit box
    through AT-SPI puts a line break into a line, and the save dialog's name
    field is read whole."""
    announcements = Announcements(pyatspi)
    ends = "x" * 64

    def get_code(pasted, listed, count):
        paste(pasted, env)
        keys("ctrl+a", "ctrl+v", "Return")()
        listener.wait_until(f"the line {listed[:40]!r}", lambda: listbox.childCount == count)
        check(listed in rows(listbox), f"{listed[:80]!r} is not among {[row[:80] for row in rows(listbox)]}")
        listener.wait_until(f"the announcement of {listed[:40]!r}", lambda: listed in announcements.heard)

    get_code(b"tab\there", code_line(b"tab\there").replace("\t", "[TAB]"), 1)
    get_code(b"tab here", code_line(b"tab here"), 2)
    get_code(b"zero\xe2\x80\x8bwidth", code_line(b"zero\xe2\x80\x8bwidth").replace("\u200b", "[ZWSP]"), 3)
    long_line = code_line(b"x" * 100_000)
    get_code(b"x" * 100_000, ends + "\u2026" + ends + " [100000 characters]" + long_line[100_000:], 4)
    # A run of one mark is given once with how many; and each end of a long
    # line as at most 64 characters given, however many marks they hold.
    tabs = b"a" + b"\t" * 600 + b"b"
    get_code(tabs, "a[TAB 600 times]b" + code_line(tabs)[602:], 5)
    in_turn = b"\t\x01" * 500
    marks = "[TAB][SOH]" * 6
    get_code(in_turn, marks + "\u2026" + marks + " [1000 characters]" + code_line(in_turn)[1000:], 6)
    check(all(len(row) < 200 for row in rows(listbox)), f"a line given long: {max(rows(listbox), key=len)[:80]!r}")

    # What assistive technology puts into the edit box keeps its first line.
    editable = edit.queryEditableText()
    check(editable.setTextContents("a\r\nb"), "SetTextContents refused")
    listener.wait_until("the edit box set", lambda: edit.queryText().getText(0, -1) == "a")
    # As a paste: the line breaks it starts with go, and it ends at the next.
    check(editable.insertText(1, "\nc\nd", 4), "InsertText refused")
    check(edit.queryText().getText(0, -1) == "ac", f"after InsertText: {edit.queryText().getText(0, -1)!r}")
    paste(b"printf\nputs", env)
    check(editable.setTextContents(""), "SetTextContents refused")
    check(editable.pasteText(0), "PasteText refused")
    listener.wait_until("the edit box pasted into", lambda: edit.queryText().getText(0, -1) == "printf")
    keys("Return")()
    listener.wait_until("the pasted line", lambda: listbox.childCount == 7)
    check(code_line(b"printf") in rows(listbox), f"the lines: {[row[:40] for row in rows(listbox)]}")
    check(not any("\n" in row or "\r" in row for row in rows(listbox)), "a line holds a line break")

    # The save dialog's name field: its text in one attribute run, whole.
    do_action(control(frame, pyatspi.ROLE_PUSH_BUTTON, "Save"), "Press")
    field = []

    def name_field():
        application = frame.parent
        for index in range(application.childCount):
            window = application.getChildAtIndex(index)
            if window is not None and window.getRole() == pyatspi.ROLE_DIALOG:
                found = pyatspi.findDescendant(
                    window, lambda a: a.getRole() == pyatspi.ROLE_TEXT and "editable" in states(a, pyatspi)
                    and a.queryText().getText(0, -1) == "Hashcodes.txt")
                if found is not None:
                    field.append(found)
                    return True
        return False

    listener.wait_until("the save dialog's name field", name_field)
    text = field[0].queryText()
    _, start, end = text.getAttributeRun(0, False)
    check((start, end) == (0, len("Hashcodes.txt")), f"the name field's text runs from {start} to {end}")
    # The dialog is on the bus before it is mapped and given the keyboard,
    # and a key typed before then goes to the window under it.
    listener.wait_until("the keyboard in the save dialog", lambda: "focused" in states(field[0], pyatspi))
    keys("Escape")()
    listener.wait_until("the save dialog closed", lambda: not name_field())


def what_a_screen_reader_is_told(pyatspi, listener, frame, listbox, edit, keys, env):
    """From a list with lines, the focus in the edit box: who tells a screen
    reader of a line added and of the list emptied; the ends of long lines
    of characters outside the BMP; which lines say they show and which has
    the focus; and the edit box's text between any two offsets."""
    clear = control(frame, pyatspi.ROLE_PUSH_BUTTON, "Clear")
    listener.wait_until("the focus in the edit box", lambda: "focused" in states(edit, pyatspi))

    # Told by the control with the keyboard focus, wherever that is.
    announcements = Announcements(pyatspi)

    def focus_on_clear():
        keys("Tab", "Tab", "Tab")()
        listener.wait_until("the focus on Clear", lambda: "focused" in states(clear, pyatspi))

    in_the_edit_box = (pyatspi.ROLE_TEXT, "Text to hash")
    for what, act, message, teller in [
        ("the list emptied through AT-SPI", lambda: do_action(clear, "Press"), "Hash codes empty", in_the_edit_box),
        ("a line typed", keys("ctrl+a", "w", "Return"), "w = $00000077", in_the_edit_box),
        ("the list emptied from Clear's key", lambda: (focus_on_clear(), keys("space")()), "Hash codes empty",
         (pyatspi.ROLE_PUSH_BUTTON, "Clear")),
    ]:
        # What was told before this was heard whole before it.
        announcements.told_by.clear()
        act()
        listener.wait_until(f"the announcement of {what}", lambda: message in announcements.told_by)
        check(announcements.told_by[message] == teller,
              f"{what} was told by {announcements.told_by[message]}, not by {teller}")
    check(listbox.childCount == 0, "the list is not empty after Clear")
    keys("shift+Tab", "shift+Tab", "shift+Tab")()
    listener.wait_until("the focus back in the edit box", lambda: "focused" in states(edit, pyatspi))

    # Each end of a long line is its first or last 64 characters, whatever
    # their length in bytes or UTF-16 code units.
    for what, text in [("emoji", "\U0001F600" * 200),
                       ("letters outside the BMP", "a" + "\U00020000" * 150 + "\U0001D400" * 10 + "z")]:
        count = listbox.childCount + 1
        paste(text.encode(), env)
        keys("ctrl+a", "ctrl+v", "Return")()
        listener.wait_until(f"the line of {what}", lambda: listbox.childCount == count)
        given = text[:64] + "\u2026" + text[-64:] + f" [{len(text)} characters]" + code_line(text.encode())[len(text):]
        check(given in rows(listbox), f"the line of {what} is given as {[row[-90:] for row in rows(listbox)]}")
    do_action(clear, "Press")
    listener.wait_until("an empty list", lambda: listbox.childCount == 0)

    # Lines the list shows say so, the others not; the line with the cursor
    # has the focus while the list has it, and no line once it has gone.
    lines = [f"{letter} = ${ord(letter):08X}" for letter in "abcdefghijklmnopqrstuvwxy"]
    keys(*[key for letter in "abcdefghijklmnopqrstuvwxy" for key in ("ctrl+a", letter, "Return")])()
    listener.wait_until("25 lines", lambda: listbox.childCount == len(lines))
    check(rows(listbox) == lines, f"the lines: {rows(listbox)}")

    def item_states():
        return [states(listbox.getChildAtIndex(index), pyatspi) for index in range(listbox.childCount)]

    def showing():
        return [index for index, its in enumerate(item_states()) if {"showing", "visible"} <= its]

    def focused():
        return [index for index, its in enumerate(item_states()) if "focused" in its]

    shown = showing()
    check(shown and shown[0] == 0 and shown == list(range(len(shown))) and len(shown) < len(lines),
          f"the lines showing at the top of the list: {shown}")
    check(focused() == [], f"lines focused while the edit box has the focus: {focused()}")
    keys("Tab", "Tab", "Tab", "Tab")()
    listener.wait_until("the list's top line focused", lambda: focused() == [0])
    keys("End")()
    listener.wait_until("the list's last line focused", lambda: focused() == [len(lines) - 1])
    # The last line is at the bottom, the top one out of sight; a row cut
    # by the list's edge shows as much as one wholly in it.
    at_end = showing()
    check(at_end and at_end[-1] == len(lines) - 1 and at_end == list(range(at_end[0], len(lines)))
          and len(shown) - 1 <= len(at_end) <= len(shown), f"the lines showing at the end of the list: {at_end}")
    keys("Tab")()
    listener.wait_until("the focus on Save", lambda: "focused" in states(control(frame, pyatspi.ROLE_PUSH_BUTTON,
                                                                                    "Save"), pyatspi))
    check(focused() == [], f"lines focused once the list has lost the focus: {focused()}")

    # The edit box's text from any offset to any other, -1 for its end.
    editable = edit.queryEditableText()
    check(editable.setTextContents("printf"), "SetTextContents refused")
    listener.wait_until("the edit box set", lambda: edit.queryText().getText(0, -1) == "printf")
    text = edit.queryText()
    for start, end in [(0, 6), (1, 3), (2, -1), (5, 6), (3, 3), (0, 1), (4, 6)]:
        expected = "printf"[start:] if end == -1 else "printf"[start:end]
        check(text.getText(start, end) == expected,
              f"GetText({start}, {end}) gave {text.getText(start, end)!r}, not {expected!r}")


def focus_window(pyatspi, listener, env, edit_name):
    """Gives the window the focus, which no window manager does here; its
    edit box then has it. Gives a function that types keys."""

    def keys(*names):
        return lambda: subprocess.run(["xdotool", "key", "--delay", "30", *names], env=env, check=True,
                                      timeout=STEP_SECONDS)

    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Tavrenne$"], env=env,
                            check=True, capture_output=True, text=True, timeout=STEP_SECONDS).stdout.split()[0]
    listener.after(lambda: subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=True,
                                          timeout=STEP_SECONDS),
                   focus_on(pyatspi.ROLE_TEXT, edit_name))
    return keys


def drive_in_german(pyatspi, listener, program, env):
    """What a German user's screen reader reads: the controls by their German
    names (the captions are the same in every language), a line added and
    the list emptied announced, the latter in German."""
    application = find_application(pyatspi, listener, os.path.basename(program))
    frame = application.getChildAtIndex(0)
    check(frame.name == "Tavrenne", f"the window is called {frame.name!r}")
    control(frame, pyatspi.ROLE_TEXT, "Zu hashender Text")
    clear = control(frame, pyatspi.ROLE_PUSH_BUTTON, "Clear")
    listbox = control(frame, pyatspi.ROLE_LIST, "Hash-Codes")
    announcements = Announcements(pyatspi)
    keys = focus_window(pyatspi, listener, env, "Zu hashender Text")
    keys("ctrl+a", "a", "Return")()
    listener.wait_until("the announcement of the line", lambda: "a = $00000061" in announcements.heard)
    do_action(clear, "Press")
    listener.wait_until("an empty list", lambda: listbox.childCount == 0)
    listener.wait_until(f"the announcement that the list is empty, in German; heard {announcements.heard}",
                        lambda: "Hash-Codes leer" in announcements.heard)


def drive(pyatspi, listener, program, env):

    application = find_application(pyatspi, listener, os.path.basename(program))
    frames = [application.getChildAtIndex(index) for index in range(application.childCount)]
    check([(frame.getRole(), frame.name) for frame in frames] == [(pyatspi.ROLE_FRAME, "Tavrenne")],
          f"the application shows {[(frame.getRoleName(), frame.name) for frame in frames]}")
    frame = frames[0]
    edit = control(frame, pyatspi.ROLE_TEXT, "Text to hash")
    control(frame, pyatspi.ROLE_PUSH_BUTTON, "Get Code")
    control(frame, pyatspi.ROLE_CHECK_BOX, "All Caps")
    clear = control(frame, pyatspi.ROLE_PUSH_BUTTON, "Clear")
    control(frame, pyatspi.ROLE_PUSH_BUTTON, "Save")
    listbox = control(frame, pyatspi.ROLE_LIST, "Hash codes")
    check("manages descendants" in states(listbox, pyatspi), f"the list's states: {states(listbox, pyatspi)}")
    check(listbox.childCount == 0, "the list does not start empty")

    keys = focus_window(pyatspi, listener, env, "Text to hash")

    # Lines typed into the edit box are announced as the list's new children.
    for text in ["b", "a", "c"]:
        listener.after(keys("ctrl+a", text, "Return"), children_changed("add", pyatspi.ROLE_LIST))
    listener.wait_until("three lines", lambda: listbox.childCount == 3)
    check(rows(listbox) == ["a = $00000061", "b = $00000062", "c = $00000063"], f"the lines: {rows(listbox)}")
    check(edit.queryText().getText(0, -1) == "", "the edit box was not emptied")

    # Tab to the list: the list, then the line the cursor is on, last; the
    # arrows move the focus and the selection line by line.
    listener.after(keys("Tab", "Tab", "Tab", "Tab"), focus_on(pyatspi.ROLE_LIST, "Hash codes"))

    def last_focus():
        focus = [(role, name) for kind, role, name, _ in listener.log if kind.startswith("focus")]
        return focus[-2:]

    listener.wait_until("the focus on the list, then on its top line",
                        lambda: last_focus() == [(pyatspi.ROLE_LIST, "Hash codes"),
                                                 (pyatspi.ROLE_LIST_ITEM, "a = $00000061")])
    item = pyatspi.ROLE_LIST_ITEM
    # Entering selected that line, which Ctrl+C copies.
    check("selected" in states(listbox.getChildAtIndex(0), pyatspi), "the line the list was entered on is not selected")
    keys("ctrl+c")()
    listener.wait_until("the top line on the clipboard", lambda: clipboard_text(env) == b"a = $00000061")

    # The list's menu from the keyboard, on either key: its first entry has
    # the focus, then the line again once it is closed; the window stays
    # active all the while and tells of no change of it, which a screen
    # reader would speak as coming to the window.
    for menu_key in ["Menu", "shift+F10"]:
        mark = len(listener.log)
        listener.after(keys(menu_key), focus_on(pyatspi.ROLE_MENU_ITEM, "Copy"))
        listener.after(keys("Escape"), focus_on(item, "a = $00000061"))
        told = [event for event in listener.log[mark:]
                if event[0].startswith("window:") or event[0] == "object:state-changed:active"]
        check(not told, f"the window told of its activation as its menu opened and closed on {menu_key}: {told}")
    listener.after(keys("Down"), focus_on(item, "b = $00000062"), selected("b = $00000062", 1))
    listener.after(keys("Down"), focus_on(item, "c = $00000063"), selected("b = $00000062", 0),
                   selected("c = $00000063", 1))
    listener.after(keys("Up"), focus_on(item, "b = $00000062"), selected("c = $00000063", 0),
                   selected("b = $00000062", 1))
    check("focused" in states(listbox.getChildAtIndex(1), pyatspi), "the line with the cursor is not focused")

    # Selecting through AT-SPI: the table's row selection, which moves the
    # cursor there too, and a line's own toggle action.
    table = listbox.queryTable()
    check((table.nRows, table.nColumns) == (3, 1), f"the table is {table.nRows} x {table.nColumns}")
    listener.after(lambda: check(table.addRowSelection(0), "addRowSelection(0) refused"),
                   selected("a = $00000061", 1), selected("b = $00000062", 0), focus_on(item, "a = $00000061"))
    check(list(table.getSelectedRows()) == [0], f"selected rows: {list(table.getSelectedRows())}")
    check(table.isRowSelected(0) and not table.isRowSelected(1), "row selection is not exact")
    check("selected" in states(listbox.getChildAtIndex(0), pyatspi), "the first line does not say selected")
    listener.after(lambda: do_action(listbox.getChildAtIndex(2), "Toggle"), selected("c = $00000063", 1))
    check(list(table.getSelectedRows()) == [2], f"selected rows after the toggle: {list(table.getSelectedRows())}")
    check(table.getAccessibleAt(2, 0).name == "c = $00000063", "the table's cell is not the line")

    held = lines_read_by_a_caching_client(listener, application, listbox, edit, keys, env)

    # Clear, pressed through AT-SPI: the lines described are announced gone.
    listener.after(lambda: do_action(clear, "Press"), children_changed("remove", pyatspi.ROLE_LIST))
    listener.wait_until("an empty list", lambda: listbox.childCount == 0)
    check(rows(listbox) == [], "the list is not empty after Clear")

    # A client still holding lines it read asks for them after Clear: they
    # are gone, and say nothing more.
    for item in held:
        try:
            name = item.name
        except Exception:  # the object is no more
            name = ""
        check(name == "", f"a line read before Clear still answers, as {name!r}")

    items_of_huge_lines(listener, listbox, clear, keys, env)
    what_the_bus_carries(pyatspi, listener, frame, listbox, edit, keys, env)
    what_a_screen_reader_is_told(pyatspi, listener, frame, listbox, edit, keys, env)


def private_session(prefix, unset=()):
    """A home folder of the run's own, and an environment that points into
    it and names no display, bus or platform of the caller's: what the run
    starts, it starts for itself. Gives the folder and the environment."""
    home = tempfile.mkdtemp(prefix=prefix)
    runtime = os.path.join(home, "run")
    os.mkdir(runtime, 0o700)
    env = {key: value for key, value in os.environ.items()
           if key not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                          "QT_QPA_PLATFORM") + tuple(unset)}
    env.update(HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), NO_AT_BRIDGE="1")
    return home, env


def run_within(seconds, started, home, body, closing=lambda: None):
    """Runs body(), which returns the run's status, giving up with a Failure
    after SECONDS (or on SIGTERM). However it ends, every process in STARTED
    is ended, then CLOSING runs and HOME is removed. Returns body's status,
    or 1 after printing the failure."""

    def give_up(_signal, _frame):
        raise Failure(f"the whole run took longer than {seconds} s")

    signal.signal(signal.SIGALRM, give_up)
    signal.signal(signal.SIGTERM, give_up)
    signal.alarm(seconds)
    try:
        return body()
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        signal.alarm(0)
        end_everything(started)
        closing()
        shutil.rmtree(home, ignore_errors=True)


def main():
    arguments = sys.argv[1:]
    german = arguments[:1] == ["--german"]
    if german:
        arguments = arguments[1:]
    if len(arguments) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    program = os.path.abspath(arguments[0])
    become_subreaper()
    started = []
    if german:
        # The locale run-in-locale made and named.
        home, env = private_session("tavrenne-screen-reader-")
    else:
        # The English names, whatever the caller's language.
        home, env = private_session("tavrenne-screen-reader-", unset=("LANGUAGE",))
        env["LC_ALL"] = "C.UTF-8"

    def body():
        run(program, env, started, drive_in_german if german else drive)
        return 0

    status = run_within(WHOLE_SECONDS, started, home, body)
    if status == 0 and german:
        print("PASS: the controls' names and the announcement of Clear in German, the captions as they are")
    elif status == 0:
        print("PASS: the window, its controls, typed lines, the line entered copied, the menu from the keyboard "
              "with the window active, arrowing, selection through AT-SPI, a line with NUL and lines above the others "
              "read by a caching client, Clear, rows of 3 MiB lines held, lines with marks and a long line as given, "
              "line breaks through AT-SPI kept out, the save dialog's name field read whole, announcements told by the "
              "focused control, long lines outside the BMP given as their ends, the lines showing and focused, and the "
              "edit box's text between offsets, with no stale object")
    return status


if __name__ == "__main__":
    sys.exit(main())
