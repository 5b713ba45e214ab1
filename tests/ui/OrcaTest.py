#!/usr/bin/python3
"""What a blind user hears of the window through Orca, the screen reader.

Starts an X server, a session bus and the accessibility bus of its own,
speech-dispatcher with its dummy output module on ALSA's null device, and
Orca with a settings folder of its own in a PID namespace of its own (Orca
will not start beside another Orca of the same user), and reads what Orca
speaks from its debug output. Then works the window by keyboard alone, as a
hand does: types three names with Enter and hears each code line once, the
focus staying in the edit box; Tabs round the controls and hears their
names; opens the list's menu from the keyboard and hears its entry, not
the window, and closes it and hears the line again; arrows through the
list and hears its lines, and Ctrl+C confirmed; toggles All Caps and hears
its state; presses Clear twice and hears each time, once, that the list
is empty; comes back to the edit box and hears its whole text. What is checked is what a user must hear (names, lines,
states), not Orca's sentences, which change between its versions; and
that the program warns of no stale object while Orca reads it.
Everything it started is ended on every path.

Usage: OrcaTest.py PROGRAM
Exits with 77 (skipped) where Orca cannot have a PID namespace of its own.
With ORCA_TRACE set, prints what Orca says as it says it.
"""

import os
import re
import subprocess
import sys
import threading
import time
import tty

# The session's helpers are the screen-reader test's; importing them leaves
# no compiled copy in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ScreenReaderTest import (Failure, become_subreaper, check, check_no_stale_objects,  # noqa: E402
                              enable_accessibility, private_session, run_within, start_session_bus,
                              start_x_server)

STEP_SECONDS = 30  # the longest wait for anything Orca is to say
WHOLE_SECONDS = 150  # the whole run, after which it gives up cleanly
SKIPPED = 77
KEY_PAUSE = 0.08  # between the movements of a hand on the keyboard

# As Orca's debug output has what it sends to speech: the text in quotes,
# then the voice.
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: voice=\w+)?\s*(?:\{|$)")


def elf_hash(text):
    """The symbol hash of the System V ABI, in the ABI's own steps."""
    h = 0
    for byte in text.encode():
        h = (h << 4) + byte
        g = h & 0xF0000000
        if g:
            h ^= g >> 24
        h &= ~g & 0xFFFFFFFF
    return h


def code_line(text):
    return f"{text} = ${elf_hash(text):08X}"


def words(*texts):
    """Any of texts, whole: not as part of a longer word."""
    return re.compile("|".join(rf"(?<![\w$]){re.escape(text)}(?![\w$])" for text in texts))


class Orca:
    """Orca's speech as it comes, read from its debug output. Orca writes
    that output line by line only to a terminal, so it is given one (raw,
    so that its lines pass as they are), read here as fast as it writes."""

    def __init__(self, log_path):
        self.terminal, self.writer = os.openpty()
        tty.setraw(self.writer)
        self.path = os.ttyname(self.writer)
        self.log = open(log_path, "wb")
        self.spoken = []
        self.reader = threading.Thread(target=self.listen, daemon=True)
        self.reader.start()

    def listen(self):
        pending = b""
        while True:
            try:
                data = os.read(self.terminal, 65536)
            except OSError:
                return
            if not data:
                return
            self.log.write(data)
            lines = (pending + data).split(b"\n")
            pending = lines.pop()
            for line in lines:
                said = SPOKEN.search(line.decode(errors="replace"))
                if said:
                    self.spoken.append(said.group(1).strip())
                    if os.environ.get("ORCA_TRACE"):
                        print("Orca said:", self.spoken[-1], file=sys.stderr)

    def close(self):
        os.close(self.writer)
        os.close(self.terminal)
        self.reader.join(STEP_SECONDS)
        self.log.close()

    def mark(self):
        return len(self.spoken)

    def since(self, mark):
        return self.spoken[mark:]

    def hear(self, mark, what, pattern):
        """Waits until Orca has said something that pattern finds since mark;
        gives the index of the utterance."""
        deadline = time.monotonic() + STEP_SECONDS
        while True:
            for index, said in enumerate(self.since(mark)):
                if pattern.search(said):
                    return mark + index
            check(time.monotonic() < deadline, f"Orca never said {what}; it said {self.since(mark)}")
            time.sleep(0.05)


def namespace_for_orca():
    """The command that runs a program in a PID namespace of its own, with
    a /proc that shows only that namespace's processes."""
    if os.getuid() == 0:
        # unshare's own --mount-proc first makes / private, which fails where
        # / is no mount point (in a chroot); /proc always is one.
        return ["unshare", "--pid", "--fork", "--kill-child", "--mount", "--propagation", "unchanged", "--",
                "sh", "-c", 'mount --make-rprivate /proc && mount -t proc proc /proc && exec "$@"', "sh"]
    # A user may mount only in a user namespace of their own, and only unshare
    # itself, before the program runs, holds the right to; the user keeps
    # their id there, which the buses check.
    return ["unshare", "--user", "--map-current-user", "--pid", "--fork", "--kill-child", "--mount-proc"]


def namespace_refusal(namespace, env):
    """Why no PID namespace can be had here, or None when one can."""
    try:
        probe = subprocess.run([*namespace, "true"], env=env, capture_output=True, text=True, timeout=STEP_SECONDS)
    except OSError as error:
        return str(error)
    return None if probe.returncode == 0 else probe.stderr.strip() or f"status {probe.returncode}"


def start_speech(started, env, home):
    """speech-dispatcher with the dummy module, which needs no synthesiser,
    playing into ALSA's null device, which needs no sound server."""
    config = os.path.join(home, "speech-dispatcher")
    os.mkdir(config)
    with open(os.path.join(config, "speechd.conf"), "w") as conf:
        conf.write('AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n'
                   'AudioOutputMethod "alsa"\nAudioALSADevice "null"\n')
    socket = os.path.join(env["XDG_RUNTIME_DIR"], "speechd.sock")
    started.append(subprocess.Popen(
        ["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", config,
         "--communication-method", "unix_socket", "--socket-path", socket, "--log-dir", home],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    deadline = time.monotonic() + STEP_SECONDS
    while not os.path.exists(socket):
        check(started[-1].poll() is None, "speech-dispatcher ended before it was ready")
        check(time.monotonic() < deadline, "speech-dispatcher did not start")
        time.sleep(0.05)
    env["SPEECHD_ADDRESS"] = f"unix_socket:{socket}"


class Hand:
    """Keys pressed on the X server, as a hand presses them: a chord's
    modifier goes down first and up last, with short pauses, so that the
    accessibility registry reports the key with its modifier."""

    def __init__(self, env):
        self.env = env

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.env, check=True, timeout=STEP_SECONDS)

    def press(self, key, *modifiers):
        for modifier in modifiers:
            self.xdotool("keydown", modifier)
            time.sleep(KEY_PAUSE)
        self.xdotool("key", key)
        for modifier in reversed(modifiers):
            time.sleep(KEY_PAUSE)
            self.xdotool("keyup", modifier)
        time.sleep(KEY_PAUSE)

    def type(self, text):
        self.xdotool("type", "--delay", "60", text)


def wait_for_application(env, name):
    """Until the program is on the accessibility bus, and so has learnt
    what Orca listens for: what it does before then, Orca does not hear."""
    os.environ.update(env)
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib

    def on_the_bus():
        desktop = Atspi.get_desktop(0)
        return any(desktop.get_child_at_index(index).get_name() == name
                   for index in range(desktop.get_child_count()) if desktop.get_child_at_index(index))

    deadline = time.monotonic() + STEP_SECONDS
    while not on_the_bus():
        check(time.monotonic() < deadline, f"the program {name!r} never came on the accessibility bus")
        while GLib.MainContext.default().iteration(False):
            pass
        time.sleep(0.05)


def run(program, env, started, home, orca):
    namespace = namespace_for_orca()
    refusal = namespace_refusal(namespace, env)
    if refusal is not None:
        print(f"SKIP: Orca needs a PID namespace of its own, which this system refuses (to a user, in a chroot "
              f"or where user namespaces are turned off): {' '.join(namespace)} said: {refusal}")
        return SKIPPED

    start_x_server(started, env)
    start_session_bus(started, env)
    enable_accessibility(env)
    start_speech(started, env, home)

    settings = os.path.join(home, "orca")
    os.mkdir(settings)
    orca_log = open(os.path.join(home, "orca.log"), "w+")
    program_log = open(os.path.join(home, "program.log"), "w+")
    try:
        reader = subprocess.Popen([*namespace, "orca", "--user-prefs", settings, "--debug-file", orca.path],
                                  env=env, stdout=orca_log, stderr=subprocess.STDOUT)
        started.append(reader)
        # Orca says first that it is on.
        orca.hear(0, "anything at its start", re.compile("."))
        check(reader.poll() is None, "Orca ended on its own")
        window = subprocess.Popen([program], env=dict(env, QT_QPA_PLATFORM="xcb"), stdout=program_log,
                                  stderr=subprocess.STDOUT)
        started.append(window)
        wait_for_application(env, os.path.basename(program))
        drive(orca, Hand(env), env)
        check(reader.poll() is None, "Orca ended on its own")
        check(window.poll() is None, f"the program ended on its own, with {window.returncode}")
        check_no_stale_objects(program_log)
    except Failure:
        for name, log in (("Orca", orca_log), ("The program", program_log)):
            log.seek(0)
            print(f"{name} said:\n{log.read()[-4000:]}", file=sys.stderr)
        print(f"Orca spoke:\n{orca.since(0)}", file=sys.stderr)
        raise
    finally:
        orca_log.close()
        program_log.close()
    return 0


def drive(orca, hand, env):
    # No window manager runs here to give the window the focus.
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Tavrenne$"], env=env,
                            check=True, capture_output=True, text=True, timeout=STEP_SECONDS).stdout.split()[0]

    def press(key, *modifiers, hear):
        """Presses the key and waits to hear what, found by pattern, as in
        hear=(what, pattern); gives the index of what was heard."""
        mark = orca.mark()
        hand.press(key, *modifiers)
        return orca.hear(mark, *hear)

    def tab_to(name):
        return press("Tab", hear=(f"the name {name!r}", words(name)))

    def heard(mark, pattern):
        return [said for said in orca.since(mark) if pattern.search(said)]

    def heard_whole(mark, text, cut):
        """The edit box is heard as the focus comes to it: by its name, then
        with its text, whole and not cut short."""
        named = orca.hear(mark, "the edit box's name", words("Text to hash"))
        orca.hear(named, f"the edit box's text {text!r}", words(text, cut))
        check(not heard(named, words(cut)), f"Orca read the edit box's text {text!r} as {cut!r}: "
              f"{heard(named, words(cut))}")

    # At start the window and the edit box with its text; then each name
    # with Enter: its code line is heard, once, and the focus is still in the
    # edit box, whose next control is Get Code.
    start = orca.mark()
    hand.xdotool("windowfocus", "--sync", window)
    orca.hear(start, "the window's name", words("Tavrenne"))
    heard_whole(start, "Edit1", "Edit")
    names = ["printf", "_start", "main"]
    typed = orca.mark()
    for name in names:
        hand.type(name)
        press("Return", hear=(f"the code line of {name!r}", words(code_line(name))))
    tab_to("Get Code")
    for name in names:
        times = heard(typed, words(code_line(name)))
        check(len(times) == 1, f"the code line of {name!r} was heard {len(times)} times: {times}")

    # Round the controls; the list speaks its name and the cursor's line.
    lines = sorted((code_line(name) for name in names), key=lambda line: line.encode().lower())
    tab_to("All Caps")
    tab_to("Clear")
    orca.hear(tab_to("Hash codes"), "the line the list's cursor is on", words(lines[0]))

    # The list's menu from the keyboard, on either key: its entry is heard,
    # not the window, as if the user had come to it from elsewhere; and the
    # line once Escape has closed it.
    for key, modifiers in [("Menu", ()), ("F10", ("shift",))]:
        opened = orca.mark()
        press(key, *modifiers, hear=(f"the menu's entry after {key}", words("Copy")))
        press("Escape", hear=(f"the line {lines[0]!r} after Escape", words(lines[0])))
        window = heard(opened, words("frame"))
        check(not window, f"Orca spoke the window as the menu opened and closed on {key}: {orca.since(opened)}")

    # Line by line through the list, down and back.
    for key, line in [("Down", lines[1]), ("Down", lines[2]), ("Up", lines[1])]:
        press(key, hear=(f"the line {line!r} after {key}", words(line)))
    # Ctrl+C, a chord, copies the line, which Orca confirms.
    press("c", "ctrl", hear=("that the line was copied", re.compile(r"\bcopied\b", re.IGNORECASE)))

    # Save, the edit box (emptied by Get Code), Get Code, All Caps and its
    # state each time Space toggles it.
    for name in ["Save", "Text to hash", "Get Code"]:
        tab_to(name)
    orca.hear(tab_to("All Caps"), "All Caps not checked", words("not checked"))
    press("space", hear=("All Caps checked", re.compile(r"(?<!not )(?<![\w$])checked(?![\w$])")))
    press("space", hear=("All Caps not checked", words("not checked")))

    # Clear, with lines and once more on the emptied list: each time the
    # list is said to be empty, once.
    tab_to("Clear")
    empty = re.compile(r"(?=.*(?<![\w$])Hash codes(?![\w$]))(?=.*(?<![\w$])empty(?![\w$]))", re.IGNORECASE)
    cleared = orca.mark()
    press("space", hear=("that the list is empty, after Clear", empty))
    press("space", hear=("that the list is empty, after Clear again", empty))
    tab_to("Hash codes")
    times = heard(cleared, empty)
    check(len(times) == 2, f"Clear pressed twice, the emptied list was heard {len(times)} times: {times}")

    # Back to the edit box through Save, a text typed, away and back with
    # Shift+Tab: the whole text is heard.
    tab_to("Save")
    tab_to("Text to hash")
    hand.type("printf")
    tab_to("Get Code")
    back = orca.mark()
    hand.press("Tab", "shift")
    heard_whole(back, "printf", "print")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    become_subreaper()
    started = []
    home, env = private_session("tavrenne-orca-", unset=("SPEECHD_ADDRESS", "LANGUAGE"))
    # Orca's words in English, which the checks of states are in.
    env.update(XDG_DATA_HOME=os.path.join(home, "data"), LC_ALL="C.UTF-8", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")

    orca = Orca(os.path.join(home, "orca-debug.out"))
    # Orca may write until it ends; then its terminal is closed.
    status = run_within(WHOLE_SECONDS, started, home, lambda: run(program, env, started, home, orca),
                        closing=orca.close)
    if status == 0:
        print("PASS: Orca spoke the window, each new code line once, the controls, the menu's entry and not the "
              "window, the lines, the copy, "
              "All Caps' states, the emptied list once each Clear and the edit box's whole text")
    return status


if __name__ == "__main__":
    sys.exit(main())
