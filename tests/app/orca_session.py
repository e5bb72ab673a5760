# SPDX-FileCopyrightText: 2026 The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
"""A desktop session of its own with the Orca screen reader, for tests that listen to what a
blind user hears: a virtual X server, a session bus, the accessibility bus, speech-dispatcher
speaking through its dummy output (no sound card needed) and Orca, whose every utterance
appears in its debug output as a line "SPEECH OUTPUT: '...'".

Everything runs in namespaces of its own (see `isolate`): Orca refuses to start while
another Orca of the same user runs anywhere on the machine (a developer's own screen reader,
say), and would replace it if asked to; in a PID namespace it sees only its own session.
The namespace also ends every process of the session when the test ends, however it ends.
"""
import contextlib
import os
import pty
import re
import shutil
import signal
import subprocess
import sys
import termios
import threading
import time

_ISOLATED = "QUARNEL_ORCA_SESSION_ISOLATED"


def isolate():
    """Runs this script again as the first process of new PID, mount and network namespaces,
    with a /tmp of its own; returns only there.

    - PID: Orca looks for other Orcas of the user by process name; here it finds none but
      its own. When this process (the namespace's first) ends, the kernel ends every other
      process in it: no daemon of the session outlives the test.
    - mount and /tmp: the X server's sockets and lock files, and every file of the session,
      in a tmpfs that goes with the namespace.
    - network: the X server's abstract socket and the session bus's are private too, so
      display :0 is free whatever runs on the machine.
    """
    if os.environ.get(_ISOLATED) == str(os.getpid()):
        subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", "/tmp"], check=True)
        return
    command = ["unshare", "--pid", "--fork", "--mount-proc", "--mount", "--net", "--kill-child"]
    if os.getuid() != 0:
        command += ["--user", "--map-root-user"]
    # The first process in a new PID namespace has the ID 1.
    os.environ[_ISOLATED] = "1"
    sys.stdout.flush()
    os.execvp(command[0], command + [sys.executable] + sys.argv)


class Failure(Exception):
    """The session could not be set up (a daemon did not start, Orca did not come up)."""


class SpeechLog:
    """What Orca says, read line by line from the pseudo-terminal its debug output goes to
    (given a file, Orca would write it in blocks, long after the words were spoken).

    Utterances are numbered from 0 in the order Orca speaks them; `mark()` is the number the
    next one will have, so a test can look at what was said after its own action."""

    def __init__(self, keep_path):
        self._master, self._slave = pty.openpty()
        # The terminal passes the text through unchanged (no echo, no CR LF).
        attrs = termios.tcgetattr(self._slave)
        attrs[1] &= ~termios.OPOST
        attrs[3] &= ~termios.ECHO
        termios.tcsetattr(self._slave, termios.TCSANOW, attrs)
        self.terminal = os.ttyname(self._slave)
        self._keep = open(keep_path, "w", encoding="utf-8", errors="replace")
        self._lock = threading.Condition()
        self._utterances = []
        self._markers = ()  # debug lines waited for
        self._lines_seen = set()
        self._closed = False
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    # Orca writes the text between quotes, as it is, and the voice after it.
    _SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'(\[?\{.*)?$", re.DOTALL)

    def _read(self):
        pending = b""
        speaking = None  # an utterance whose closing quote has not come yet
        while True:
            try:
                chunk = os.read(self._master, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                break
            pending += chunk
            *lines, pending = pending.split(b"\n")
            for raw in lines:
                line = raw.decode("utf-8", errors="replace").rstrip("\r")
                self._keep.write(line + "\n")
                # A text of several lines (a message box's) goes on over the next lines.
                if speaking is None and "SPEECH OUTPUT: '" in line:
                    speaking = line
                elif speaking is not None:
                    speaking += "\n" + line
                spoken = self._SPOKEN.search(speaking) if speaking is not None else None
                with self._lock:
                    if spoken:
                        self._utterances.append(spoken.group(1))
                        speaking = None
                    for marker in self._markers:
                        if marker in line:
                            self._lines_seen.add(marker)
                    self._lock.notify_all()
        with self._lock:
            self._closed = True
            self._lock.notify_all()

    def mark(self):
        with self._lock:
            return len(self._utterances)

    def since(self, mark):
        with self._lock:
            return list(self._utterances[mark:])

    def wait(self, condition, seconds):
        """Waits until condition(utterances) holds, for at most `seconds` (a bound against a
        hang, not a measure); returns whether it held."""
        end = time.monotonic() + seconds
        with self._lock:
            while not condition(self._utterances):
                left = end - time.monotonic()
                if left <= 0 or self._closed:
                    return condition(self._utterances)
                self._lock.wait(left)
            return True

    def wait_for_line(self, marker, seconds):
        """Waits for a debug line that contains `marker` (looked for from now on)."""
        with self._lock:
            self._markers += (marker,)
        end = time.monotonic() + seconds
        with self._lock:
            while marker not in self._lines_seen:
                left = end - time.monotonic()
                if left <= 0 or self._closed:
                    break
                self._lock.wait(left)
            return marker in self._lines_seen

    def close(self):
        for fd in (self._slave, self._master):
            with contextlib.suppress(OSError):
                os.close(fd)
        self._reader.join(timeout=10)
        self._keep.close()


def _private_environment(folder):
    """The session's environment: nothing of the desktop or buses the test was started in."""
    env = {
        k: v
        for k, v in os.environ.items()
        if not k.startswith(("DBUS_", "AT_SPI", "XDG_", "SPEECHD", "QT_", "GTK_", "WAYLAND"))
        and k not in ("DISPLAY", "NO_AT_BRIDGE", "XAUTHORITY", "LANG", "LANGUAGE", "LC_ALL",
                      "SESSION_MANAGER", _ISOLATED)
    }
    home = os.path.join(folder, "home")
    runtime = os.path.join(folder, "runtime")
    for path in (home, runtime):
        os.makedirs(path, mode=0o700, exist_ok=True)
    env.update(
        HOME=home,
        XDG_RUNTIME_DIR=runtime,
        XDG_CONFIG_HOME=os.path.join(home, ".config"),
        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
        XDG_CACHE_HOME=os.path.join(home, ".cache"),
        LANG="C.UTF-8",
    )
    return env


class Session:
    """The X server, the buses and speech-dispatcher, started in that order; Orca and the
    program under test come and go within it. Call inside `isolate()`. `close()` ends every
    process it started, last first."""

    def __init__(self, folder):
        self.folder = folder
        self.env = _private_environment(folder)
        self._processes = []  # (name, Popen), in the order started
        self.orca = None
        self.speech = None

    # -- starting ------------------------------------------------------------------------

    def _start(self, name, argv, **kwargs):
        kwargs.setdefault("env", self.env)
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        log = open(os.path.join(self.folder, name + ".log"), "ab")
        kwargs.setdefault("stdout", log)
        kwargs.setdefault("stderr", log)
        process = subprocess.Popen(argv, **kwargs)
        log.close()
        self._processes.append((name, process))
        return process

    def start(self):
        self._start_x()
        self._start_session_bus()
        self._start_accessibility_bus()
        self._start_speech()

    def _start_x(self):
        read, write = os.pipe()
        self._start("xvfb", ["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1200x24",
                             "-dpi", "96", "-nolisten", "tcp", "-noreset"], pass_fds=(write,))
        os.close(write)
        with os.fdopen(read) as displayfd:
            number = displayfd.readline().strip()
        if not number.isdigit():
            raise Failure("the X server did not start: " + self.log_tail("xvfb"))
        self.env["DISPLAY"] = ":" + number

    def _start_session_bus(self):
        process = self._start("session-bus", ["dbus-daemon", "--session", "--nofork",
                                              "--print-address=1"], stdout=subprocess.PIPE)
        address = process.stdout.readline().decode().strip()
        process.stdout.close()
        if not address:
            raise Failure("the session bus did not start: " + self.log_tail("session-bus"))
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_accessibility_bus(self):
        # The session bus starts the accessibility bus's launcher for the first question to
        # it, and the answer comes once the accessibility bus is up.
        ask = subprocess.run(["dbus-send", "--session", "--print-reply", "--reply-timeout=60000",
                              "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                             env=self.env, capture_output=True, text=True)
        if ask.returncode != 0:
            raise Failure("the accessibility bus did not start: " + ask.stderr.strip() + " " +
                          self.log_tail("session-bus"))

    def _start_speech(self):
        config = os.path.join(self.folder, "speechd")
        os.makedirs(os.path.join(config, "modules"), exist_ok=True)
        # No sound card: ALSA's null device, and the dummy module speaks into it.
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.write('AudioOutputMethod "alsa"\nAudioALSADevice "null"\n')
        socket = os.path.join(self.folder, "speechd.sock")
        self._start("speech-dispatcher", ["speech-dispatcher", "-s", "-t", "0", "-c",
                                          "unix_socket", "-S", socket, "-C", config, "-P",
                                          os.path.join(self.folder, "speechd.pid")])
        if not self._until(lambda: os.path.exists(socket), 30, "speech-dispatcher"):
            raise Failure("speech-dispatcher did not start: " + self.log_tail("speech-dispatcher"))
        self.env["SPEECHD_ADDRESS"] = "unix_socket:" + socket

    def _until(self, condition, seconds, name):
        """Polls `condition` while the process `name` runs; a daemon that has not yet
        answered may be slow, one that has ended never will."""
        end = time.monotonic() + seconds
        process = dict(self._processes)[name]
        while time.monotonic() < end:
            if condition():
                return True
            if process.poll() is not None:
                return condition()
            time.sleep(0.05)
        return False

    def locale(self, name):
        """The environment variables that give a program the locale `name` (ru_RU.UTF-8),
        built into the session's folder when the system does not have it."""
        have = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
        if name in have or name.replace("UTF-8", "utf8") in have:
            return {}
        path = os.path.join(self.folder, "locales")
        os.makedirs(path, exist_ok=True)
        source, charset = name.split(".")
        subprocess.run(["localedef", "-i", source, "-f", charset, os.path.join(path, name)],
                       check=True, capture_output=True)
        return {"LOCPATH": path}

    def start_orca(self, language_env):
        """Starts Orca with the given language variables (LANG, LANGUAGE, ...) and a settings
        folder of its own; returns once it listens for the accessibility bus's events."""
        self.stop_orca()
        prefs = os.path.join(self.folder, "orca-" + str(len(self._processes)))
        os.makedirs(prefs)
        self.speech = SpeechLog(os.path.join(self.folder, "orca-debug-%d.log" % len(self._processes)))
        env = dict(self.env, **language_env)
        self.orca = self._start("orca", ["orca", "-u", prefs, "--debug-file", self.speech.terminal,
                                         "--disable", "key-echo", "--disable", "braille"], env=env)
        # Orca writes this once its listeners are registered and its event loop starts.
        if not self.speech.wait_for_line("ORCA: Starting registry", 60):
            raise Failure("Orca did not start: " + self.log_tail("orca"))

    def stop_orca(self):
        if self.orca is not None:
            # Orca sometimes lingers over its shutdown; nothing of it is needed any more.
            self._end(self.orca, grace=2)
            self.orca = None
        if self.speech is not None:
            self.speech.close()

    def start_program(self, argv, extra_env=None, name="program"):
        env = dict(self.env, QT_QPA_PLATFORM="xcb", **(extra_env or {}))
        return self._start(name, argv, env=env)

    def focus_window(self, title, seconds=60):
        """Gives the keyboard focus to the shown window called `title`, as a user clicking it
        would; waits for the window to be mapped first."""
        found = subprocess.run(["timeout", str(seconds), "xdotool", "search", "--sync",
                                "--onlyvisible", "--name", "^" + re.escape(title) + "$",
                                "windowfocus", "--sync"], env=self.env, capture_output=True,
                               text=True)
        if found.returncode != 0:
            raise Failure("no window called %s: %s" % (title, found.stderr.strip()))

    def shown_windows(self):
        """The names of the top-level windows on the screen."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."],
                               env=self.env, capture_output=True, text=True)
        names = []
        for window in found.stdout.split():
            name = subprocess.run(["xdotool", "getwindowname", window], env=self.env,
                                  capture_output=True, text=True)
            if name.returncode == 0:
                names.append(name.stdout.strip())
        return names

    def wait_until_only_window(self, title, seconds):
        """Waits until the window called `title` is the only one shown (a dialog that a key
        press closes is gone); returns whether it came to that."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if self.shown_windows() == [title]:
                return True
            time.sleep(0.05)
        return False

    def keys(self, *keys):
        """Presses and releases each key (xdotool's names: Tab, shift+Tab, F6, space)."""
        subprocess.run(["xdotool", "key", "--delay", "0", *keys], env=self.env, check=True)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "5", text], env=self.env, check=True)

    # -- ending --------------------------------------------------------------------------

    @staticmethod
    def _end(process, grace=10):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=grace)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def end_program(self, process):
        self._end(process)

    def keep_logs(self, folder):
        """Copies the session's logs (each daemon's and Orca's debug output) to `folder`."""
        os.makedirs(folder, exist_ok=True)
        for name in os.listdir(self.folder):
            if name.endswith(".log"):
                with contextlib.suppress(OSError):
                    shutil.copy(os.path.join(self.folder, name), folder)
        return folder

    def log_tail(self, name, lines=20):
        with contextlib.suppress(OSError):
            with open(os.path.join(self.folder, name + ".log"), errors="replace") as f:
                return "".join(f.readlines()[-lines:])
        return ""

    def close(self):
        self.stop_orca()
        for _, process in reversed(self._processes):
            self._end(process)
        # Daemons that forked away from the processes above (the accessibility registry,
        # speech-dispatcher's modules) are this process's children now: it is the first
        # process of the namespace. End them too, and reap them.
        for _ in range(3):
            others = _children()
            if not others:
                break
            for pid in others:
                with contextlib.suppress(ProcessLookupError):
                    os.kill(pid, signal.SIGTERM)
            deadline = time.monotonic() + 5
            while _children() and time.monotonic() < deadline:
                _reap()
                time.sleep(0.05)
            for pid in _children():
                with contextlib.suppress(ProcessLookupError):
                    os.kill(pid, signal.SIGKILL)
            _reap()


def _children():
    """The live processes whose parent is this one."""
    me = os.getpid()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == me and fields[0] != "Z":
            found.append(int(entry))
    return found


def _reap():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return
