#!/usr/bin/python3
"""The real launcher window as a screen reader reaches it: through AT-SPI.

Starts its own X server (Xvfb), D-Bus session, accessibility bus with its registry, development platform and
launcher, and drives the window in one display language through the AT-SPI client library only: it chooses
segments, types into fields and presses buttons with the accessibility action and text interfaces, and checks on
the sign-in, registration, account and two-step screens that every visible interactive object has a role and a
name in that language, that the selectors' segments are page tabs with the chosen one selected, that the footer's
links are links, that typing renames no control, and that a change of the status line reaches the bus as a change
of the window's description.

usage: tst_accessibility.py LANGUAGE LAUNCHER PLATFORM CA_DIR LOCALES_DIR
"""
import fcntl
import json
import os
import pathlib
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# The library marks its interface calls deprecated in favour of the same calls on the object; both are what Debian has.
warnings.simplefilter("ignore", DeprecationWarning)

DEMO_PASSWORD = "a-long-test-password-1"
WRONG_PASSWORD = "not-the-password-1"
# What a signed-out window offers, and the names the screen reader hears for them.
LANGUAGES = ["English", "Türkçe", "Русский"]
LANGUAGE_CODES = {"English": "en", "Türkçe": "tr", "Русский": "ru"}
LINKS = ["X / Twitter", "Instagram", "Discord"]
# Roles a player can act on; each must be named when it shows.
INTERACTIVE_ROLES = {
    Atspi.Role.PUSH_BUTTON, Atspi.Role.TEXT, Atspi.Role.PASSWORD_TEXT, Atspi.Role.PAGE_TAB,
    Atspi.Role.PAGE_TAB_LIST, Atspi.Role.LINK, Atspi.Role.CHECK_BOX, Atspi.Role.RADIO_BUTTON,
    Atspi.Role.COMBO_BOX, Atspi.Role.ENTRY, Atspi.Role.STATUS_BAR,
}
# The screens the test walks, each with controls that must be there: (role, Turkish source text).
SCREENS = {
    "sign-in": [
        (Atspi.Role.PAGE_TAB_LIST, "Görüntüleme dili"),
        (Atspi.Role.PAGE_TAB_LIST, "Hesap işlemi"),
        (Atspi.Role.TEXT, "Kullanıcı adı veya e-posta"),
        (Atspi.Role.PASSWORD_TEXT, "Web hesabı parolası"),
        (Atspi.Role.TEXT, "Doğrulama / kurtarma kodu (varsa)"),
        (Atspi.Role.PUSH_BUTTON, "Giriş yap"),
    ],
    "registration": [
        (Atspi.Role.TEXT, "Kullanıcı adı"),
        (Atspi.Role.TEXT, "E-posta"),
        (Atspi.Role.PASSWORD_TEXT, "Web hesabı parolası"),
        (Atspi.Role.PASSWORD_TEXT, "Parola tekrarı"),
        (Atspi.Role.PUSH_BUTTON, "Hesap oluştur"),
    ],
    "account": [
        (Atspi.Role.PUSH_BUTTON, "Çıkış yap"),
        (Atspi.Role.PUSH_BUTTON, "Oyunu başlat"),
        (Atspi.Role.PAGE_TAB_LIST, "Hesap ayarları"),
        (Atspi.Role.PASSWORD_TEXT, "Mevcut parola"),
        (Atspi.Role.PASSWORD_TEXT, "Yeni parola"),
        (Atspi.Role.PASSWORD_TEXT, "Yeni parola tekrarı"),
        (Atspi.Role.PUSH_BUTTON, "Parolamı değiştir"),
    ],
    "two-step set-up": [
        (Atspi.Role.PASSWORD_TEXT, "Mevcut parola"),
        (Atspi.Role.PUSH_BUTTON, "MFA kurulumu"),
    ],
    "two-step enrollment": [
        (Atspi.Role.IMAGE, "MFA kurulum QR kodu: doğrulayıcı uygulamanızla tarayın veya yanındaki kurulum anahtarını "
                           "yazın."),
        (Atspi.Role.TEXT, "Kurulum anahtarı"),
        (Atspi.Role.TEXT, "Uygulamadaki 6 haneli kod"),
        (Atspi.Role.PUSH_BUTTON, "MFA aç"),
        (Atspi.Role.PUSH_BUTTON, "İptal"),
    ],
    "recovery codes": [
        (Atspi.Role.PUSH_BUTTON, "Kodları kopyala"),
        (Atspi.Role.PUSH_BUTTON, "Kodları sakladım"),
    ],
    "two-step switch-off": [
        (Atspi.Role.PASSWORD_TEXT, "Mevcut parola"),
        (Atspi.Role.TEXT, "Doğrulama veya kurtarma kodu"),
        (Atspi.Role.PUSH_BUTTON, "MFA kapat"),
    ],
}
DEADLINE = 30.0


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Pack:
    """The display language's translations of the Turkish source texts, as the launcher reads them."""

    def __init__(self, locales, language):
        self.language = language
        self.table = {}
        if language != "tr":
            pack = json.loads((pathlib.Path(locales) / f"{language}.json").read_text(encoding="utf-8"))
            self.table = pack["launcher"]

    def t(self, source):
        return self.table.get(source, source)

    def untranslated(self, text):
        """Whether text is a Turkish source text that this language shows otherwise."""
        return text in self.table and self.table[text] != text


class Desktop:
    """Xvfb, a D-Bus session and the accessibility bus with its registry, all of this run's own."""

    def __init__(self, work):
        self.work = work
        self.processes = []

    def start(self, command, **options):
        process = subprocess.Popen(command, start_new_session=True, **options)
        self.processes.append(process)
        return process

    def read_fd_line(self, command, description):
        # Xvfb and dbus-daemon write their display and address to a descriptor once they are ready.
        read, write = os.pipe()
        process = self.start(command(write), pass_fds=(write,), stdout=subprocess.DEVNULL,
                             stderr=open(self.work / f"{description}.log", "w"))
        os.close(write)
        with os.fdopen(read) as stream:
            line = stream.readline().strip()
        check(line, f"{description} did not start (exit {process.poll()}); see {self.work}/{description}.log")
        return line

    def up(self):
        # Servers that look for a free display at the same moment can meet on one: the runs of this test start
        # theirs one at a time.
        with open(pathlib.Path(tempfile.gettempdir()) / "morvane-xvfb-start.lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            display = self.read_fd_line(
                lambda fd: ["Xvfb", "-displayfd", str(fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                "xvfb")
        address = self.read_fd_line(
            lambda fd: ["dbus-daemon", "--session", "--nofork", f"--print-address={fd}"], "dbus")
        home = self.work / "home"
        runtime = self.work / "runtime"
        home.mkdir()
        runtime.mkdir(mode=0o700)
        os.environ.update({
            "DISPLAY": f":{display}", "DBUS_SESSION_BUS_ADDRESS": address, "HOME": str(home),
            "XDG_RUNTIME_DIR": str(runtime), "XDG_CONFIG_HOME": str(home / ".config"),
            "XDG_DATA_HOME": str(home / ".local/share"),
        })
        for name in ("http_proxy", "https_proxy", "all_proxy", "no_proxy", "AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE",
                     "QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"):
            os.environ.pop(name, None)
        launcher = shutil.which("at-spi-bus-launcher") or "/usr/libexec/at-spi-bus-launcher"
        self.start([launcher, "--launch-immediately"], stdout=subprocess.DEVNULL,
                   stderr=open(self.work / "at-spi.log", "w"))
        # The launcher started here owns the bus's name before anyone asks for it; asked earlier, D-Bus would
        # start a second one of its own.
        wait_for(lambda: b"true" in subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"], capture_output=True).stdout,
            "the accessibility bus launcher")
        # As a screen reader does on start: accessibility on for every toolkit of the session.
        switched = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
             "variant:boolean:true"], capture_output=True)
        check(switched.returncode == 0, "accessibility could not be switched on: " + switched.stderr.decode())

    def down(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
        for process in reversed(self.processes):
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()


class Events:
    """The AT-SPI events of one kind, as a screen reader receives them."""

    def __init__(self, kind):
        self.kind = kind
        self.received = []
        self.listener = Atspi.EventListener.new(lambda event: self.received.append(event))
        self.listener.register(kind)

    def clear(self):
        pump(0.2)
        self.received.clear()


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.01)


def wait_for(what, description, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while True:
        result = what()
        if result:
            return result
        check(time.monotonic() < end, f"timed out waiting for {description}")
        pump(0.1)


def states(node):
    node.clear_cache()
    return node.get_state_set()


def showing(node):
    return states(node).contains(Atspi.StateType.SHOWING)


def walk(node):
    yield node
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            yield from walk(child)


def actions(node):
    if "Action" not in node.get_interfaces():
        return {}
    return {Atspi.Action.get_action_name(node, index): index for index in range(Atspi.Action.get_n_actions(node))}


def press(node):
    names = actions(node)
    check("Press" in names, f"{node.get_role_name()} {node.get_name()!r} cannot be pressed: {sorted(names)}")
    Atspi.Action.do_action(node, names["Press"])
    pump(0.2)


class Window:
    def __init__(self, pack):
        self.pack = pack
        self.t = pack.t
        self.frame = None

    def attach(self):
        def find_frame():
            desktop = Atspi.get_desktop(0)
            for index in range(desktop.get_child_count()):
                application = desktop.get_child_at_index(index)
                if application is None or application.get_name() != "Morvane":
                    continue
                for child in range(application.get_child_count()):
                    frame = application.get_child_at_index(child)
                    if frame is not None and frame.get_role() == Atspi.Role.FRAME:
                        return frame
            return None

        self.frame = wait_for(find_frame, "the launcher's window on the accessibility bus")

    def shown(self):
        return [node for node in walk(self.frame) if showing(node)]

    def find(self, role, name, deadline=DEADLINE):
        def match():
            for node in self.shown():
                if node.get_role() == role and node.get_name() == name:
                    return node
            return None

        return wait_for(match, f"{Atspi.role_get_name(role)} {name!r}", deadline)

    def type(self, label, text, role=Atspi.Role.TEXT):
        field = self.find(role, self.t(label))
        check(Atspi.EditableText.set_text_contents(field, text), f"{label!r} takes no text")
        pump(0.2)

    def press(self, role, source):
        press(self.find(role, self.t(source)))

    def selector(self, source):
        return self.find(Atspi.Role.PAGE_TAB_LIST, self.t(source))

    @staticmethod
    def tabs(selector):
        segments = [selector.get_child_at_index(index) for index in range(selector.get_child_count())]
        check(all(segment.get_role() == Atspi.Role.PAGE_TAB for segment in segments),
              f"{selector.get_name()!r}: segments are not page tabs: {[s.get_role_name() for s in segments]}")
        return segments

    @staticmethod
    def selected(selector):
        return [s.get_name() for s in Window.tabs(selector) if states(s).contains(Atspi.StateType.SELECTED)]

    def choose(self, source, segment):
        """Presses a segment of the selector named by source, then waits until the selector marks it."""
        selector = self.selector(source)
        for tab in self.tabs(selector):
            if tab.get_name() == segment:
                press(tab)
                wait_for(lambda: self.selected(selector) == [segment], f"{segment!r} selected in {source!r}")
                return
        raise Failure(f"no segment {segment!r} in {source!r}")

    def check_screen(self, screen):
        """Every shown interactive object has a role and a name in the display language; the screen's own controls
        are there."""
        problems = []
        for node in self.shown():
            role = node.get_role()
            interactive = role in INTERACTIVE_ROLES or states(node).contains(Atspi.StateType.FOCUSABLE)
            name = node.get_name() or ""
            if interactive and role in (Atspi.Role.FILLER, Atspi.Role.UNKNOWN, Atspi.Role.INVALID, Atspi.Role.PANEL):
                problems.append(f"{node.get_role_name()} without a role of its own, named {name!r}")
            if interactive and not name.strip():
                problems.append(f"{node.get_role_name()} without a name")
            for text in (name, node.get_description() or ""):
                if self.pack.untranslated(text):
                    problems.append(f"{node.get_role_name()} {text!r} not in {self.pack.language}")
        for role, source in SCREENS[screen]:
            try:
                self.find(role, self.t(source), deadline=2)
            except Failure as missing:
                problems.append(str(missing))
        check(not problems, f"{screen} screen in {self.pack.language}:\n  " + "\n  ".join(problems))


def authenticator_code(secret):
    return subprocess.run(["oathtool", "--totp", "-b", secret], check=True, capture_output=True,
                          text=True).stdout.strip()


def run(language, launcher, platform, ca_dir, locales, work):
    pack = Pack(locales, language)
    t = pack.t
    desktop = Desktop(work)
    try:
        desktop.up()
        state = work / "state"
        state.mkdir()
        port_file = state / "proxy-port"
        # A content host that takes connections and never answers keeps a game start waiting.
        silent = socket.create_server(("127.0.0.1", 0))
        desktop.start([platform, "--state", str(state), "--proxy-port-file", str(port_file), "--demo-password",
                       DEMO_PASSWORD, "--ca-dir", ca_dir, "--content-server", str(silent.getsockname()[1])],
                      stdout=open(work / "platform.log", "w"), stderr=subprocess.STDOUT)
        wait_for(lambda: port_file.exists() and port_file.read_text().strip(), "the development platform", 60)
        data = work / "data"
        data.mkdir()
        environment = dict(os.environ, https_proxy=f"http://127.0.0.1:{port_file.read_text().strip()}",
                           MORVANE_DATA_DIRECTORY=str(data))
        desktop.start([launcher], env=environment, stdout=open(work / "launcher.log", "w"), stderr=subprocess.STDOUT)
        Atspi.init()
        window = Window(pack)
        window.attach()

        # Links and images, whatever the language.
        for link in LINKS:
            node = window.find(Atspi.Role.LINK, link)
            check(node.get_description().startswith("https://"), f"{link}: target {node.get_description()!r}")
            check("Press" in actions(node), f"{link} cannot be followed")
        check(not [n for n in window.shown() if n.get_role() == Atspi.Role.PUSH_BUTTON and n.get_name() in LINKS],
              "a footer link is exposed as a button")
        window.find(Atspi.Role.IMAGE, "Morvane")

        # The language, chosen through AT-SPI from the Turkish a new player starts with: every text follows it at
        # once, the selector's included.
        window.t = Pack(locales, "tr").t
        check([s.get_name() for s in window.tabs(window.selector("Görüntüleme dili"))] == LANGUAGES,
              "the language selector's segments are not named by their languages")
        other = "English" if language != "en" else "Русский"
        window.choose("Görüntüleme dili", other)
        window.t = Pack(locales, LANGUAGE_CODES[other]).t
        window.find(Atspi.Role.PUSH_BUTTON, window.t("Giriş yap"))
        name = next(n for n, code in LANGUAGE_CODES.items() if code == language)
        window.choose("Görüntüleme dili", name)
        window.t = t
        window.check_screen("sign-in")
        check(window.selected(window.selector("Hesap işlemi")) == [t("Giriş yap")], "sign-in is not the chosen mode")

        # The mode, chosen through AT-SPI, switches the form; both segments tell of their new state.
        selection = Events("object:state-changed:selected")
        selection.clear()
        window.choose("Hesap işlemi", t("Hesap oluştur"))
        pump(0.3)
        told = {(event.source.get_name(), event.detail1) for event in selection.received}
        check({(t("Hesap oluştur"), 1), (t("Giriş yap"), 0)} <= told, f"selection events: {sorted(told)}")
        window.check_screen("registration")
        window.choose("Hesap işlemi", t("Giriş yap"))
        window.find(Atspi.Role.TEXT, t("Kullanıcı adı veya e-posta"))

        # A failed sign-in: each new status reaches the bus as the window's new description, the text the status bar
        # shows.
        described = Events("object:property-change:accessible-description")
        typed = Events("object:text-changed")
        renamed = Events("object:property-change:accessible-name")
        renamed.clear()
        window.type("Kullanıcı adı veya e-posta", "demo")
        window.type("Web hesabı parolası", WRONG_PASSWORD, Atspi.Role.PASSWORD_TEXT)
        # Typing renames nothing: a screen reader would speak a control's unchanged name again at each keystroke.
        pump(0.3)
        check(not renamed.received,
              f"typing renamed {sorted({(e.source.get_role_name(), e.source.get_name()) for e in renamed.received})}")
        status = window.find(Atspi.Role.STATUS_BAR, window.frame.get_description())
        described.clear()
        before = window.frame.get_description()
        button = window.find(Atspi.Role.PUSH_BUTTON, t("Giriş yap"))
        press(button)
        # The platform's answer, in the language the launcher asked it for.
        working = t("Hesabınız doğrulanıyor…")
        wait_for(lambda: window.frame.get_description() not in (before, working), "the outcome in the description")
        failure = window.frame.get_description()
        check(language == "tr" or failure != "Kullanıcı adı veya parola hatalı.", "the failure is told in Turkish")
        check(not states(window.frame).contains(Atspi.StateType.BUSY), "the window is busy after the sign-in")
        pump(0.3)
        sources = [event.source for event in described.received]
        check(window.frame in sources and len(sources) >= 2,
              f"no description change of the window for the working text and the failure: {len(sources)} events")
        check(status.get_name() == failure, f"the status bar says {status.get_name()!r}")
        check(before != failure, "the status did not change")
        # A password reaches a screen reader only as the field shows it: typed, and emptied after the attempt.
        secret = [str(event.any_data) for event in typed.received if event.source.get_role() == Atspi.Role.PASSWORD_TEXT]
        check(len(secret) >= 2, f"the password field told {len(secret)} text changes")
        clear = [text for text in secret if set(text) & set(WRONG_PASSWORD)]
        check(not clear, f"the password field's text changes carry its characters: {clear}")

        # Signed in: the account screen, its tab selector and a language selector that cannot be used now.
        window.type("Kullanıcı adı veya e-posta", "demo")
        window.type("Web hesabı parolası", DEMO_PASSWORD, Atspi.Role.PASSWORD_TEXT)
        window.press(Atspi.Role.PUSH_BUTTON, "Giriş yap")
        window.find(Atspi.Role.PUSH_BUTTON, t("Çıkış yap"))
        window.check_screen("account")
        check(window.selected(window.selector("Hesap ayarları")) == [t("Parolamı değiştir")],
              "the password tab is not chosen")
        for tab in window.tabs(window.selector("Görüntüleme dili")):
            check(not states(tab).contains(Atspi.StateType.ENABLED) and "Press" not in actions(tab),
                  f"{tab.get_name()} can be chosen while signed in")
        check(window.selected(window.selector("Görüntüleme dili")) == [name], "the signed-in language is not marked")

        # Two-step verification, through every view.
        window.choose("Hesap ayarları", t("İki aşamalı doğrulama"))
        window.check_screen("two-step set-up")
        window.type("Mevcut parola", DEMO_PASSWORD, Atspi.Role.PASSWORD_TEXT)
        window.press(Atspi.Role.PUSH_BUTTON, "MFA kurulumu")
        key = window.find(Atspi.Role.TEXT, t("Kurulum anahtarı"))
        window.check_screen("two-step enrollment")
        secret = "".join(Atspi.Text.get_text(key, 0, Atspi.Text.get_character_count(key)).split())
        window.type("Uygulamadaki 6 haneli kod", authenticator_code(secret))
        window.press(Atspi.Role.PUSH_BUTTON, "MFA aç")
        window.find(Atspi.Role.PUSH_BUTTON, t("Kodları sakladım"))
        window.check_screen("recovery codes")
        window.press(Atspi.Role.PUSH_BUTTON, "Kodları sakladım")
        window.find(Atspi.Role.PUSH_BUTTON, t("MFA kapat"))
        window.check_screen("two-step switch-off")
        window.choose("Hesap ayarları", t("Parolamı değiştir"))
        window.find(Atspi.Role.TEXT, t("Doğrulama / kurtarma kodu (varsa)"))

        # A game start whose content host never answers: the window is busy for as long as it waits.
        check(not states(window.frame).contains(Atspi.StateType.BUSY), "the window is busy before the game start")
        window.press(Atspi.Role.PUSH_BUTTON, "Oyunu başlat")
        wait_for(lambda: states(window.frame).contains(Atspi.StateType.BUSY), "the window to be busy")
        preparing = t("Oyun dosyaları hazırlanıyor…")
        # The working text, followed by the file being fetched.
        check(window.frame.get_description().startswith(preparing),
              f"the window says {window.frame.get_description()!r}")
    finally:
        desktop.down()


def main():
    if len(sys.argv) != 6:
        print(__doc__, file=sys.stderr)
        return 2
    language, launcher, platform, ca_dir, locales = sys.argv[1:]
    work = pathlib.Path(tempfile.mkdtemp(prefix=f"morvane-a11y-{language}-"))
    try:
        run(language, launcher, platform, ca_dir, locales, work)
    except Exception as failure:  # a failed check, or the client's own error: both with the logs
        print(f"FAIL: {failure!r}", file=sys.stderr)
        for log in sorted(work.glob("*.log")):
            print(f"--- {log.name}\n{log.read_text(errors='replace')[-3000:]}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"accessibility in {language}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
