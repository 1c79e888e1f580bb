#!/usr/bin/env python3
"""End-to-end figures of the real program on large files, side by side with Kate.

Starts build/app/bin/zunforo (main window, settings and recovery as a user has them, in a
fresh temporary HOME and XDG folders per run) under Xvfb with the file on the command
line, and reads from /proc:
  - start to idle: wall time from the start to the moment the process's CPU (utime +
    stime) stops growing for one second, and the CPU used until then;
  - keys at the end: Ctrl+End, then 20 characters typed as real key events, then one
    Enter; CPU until quiet after the 20 characters, busy time after the last of them
    (from the last key to the last CPU the process used), the same for the Enter, and the
    bytes the process wrote meanwhile (/proc/PID/io write_bytes: recovery files, settings);
  - peak memory: VmHWM after opening and at the end, also as a multiple of the file size.
Kate runs the same steps in the same rounds, ours and Kate's interleaved; each figure is
the median of the rounds.

What it leaves out (read before trusting a figure):
  - The first paint is not waited for as such: "idle" is the CPU going quiet, so work
    that waits for a timer longer than a second (a recovery write, a word collection)
    falls after it and into the next step.
  - Start to idle and "quiet" are read in clock ticks (10 ms); "quiet" allows one tick
    per second, so a caret blink or a stray timer that crosses a tick does not count as
    busy. The CPU of the keys and of the Enter is the scheduler's count in nanoseconds; it
    includes the two quiet seconds after them (caret blinks and timers, ours and Kate's).
  - Time spent in other processes is not counted: the X server's drawing, the kernel's
    writeback of what the program wrote (write_bytes counts bytes handed to the page
    cache, not when they reach the disk), Kate's helper processes.
  - Key events go through xdotool and the X server without a window manager; the time
    between a key and its handling (input latency, repaint to the screen) is not seen,
    only the CPU the program spends on it.
  - The machine is shared: figures vary by tens of percent between runs; compare ratios
    measured in the same run, not figures of different runs.

Usage: e2ebench.py PROGRAM CACHE_DIR [file ...]   (files: ascii_100mb lines_100x1mb text_1gb)
Environment: ZUN_BENCH_BASELINE (another build of the program, e.g. of main, run in the
same rounds: "_baseline" figures and RATIO lines against it), ZUN_BENCH_ROUNDS (default 3; runs on a 1 GB file take 1 round unless it is
set), ZUN_BENCH_DISPLAY (an X display to use instead of starting Xvfb), ZUN_BENCH_NO_KATE.
"""

import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TICK = os.sysconf("SC_CLK_TCK")
POLL = 0.02
TYPED = "abcdefghijklmnopqrst"

CORPORA = {
    # name: (file name, size in bytes, maker)
    "ascii_100mb": ("ascii_100mb.c", 100 * 1000 * 1000, "code"),
    "lines_100x1mb": ("lines_100x1mb.txt", 100 * 1000 * 1000, "longlines"),
    "text_1gb": ("text_1gb.txt", 1000 * 1000 * 1000, "code"),
}


def make_corpus(path, size, kind):
    if os.path.exists(path) and os.path.getsize(path) == size:
        return
    tmp = path + ".part"
    if kind == "code":
        lines = []
        for i in range(2000):
            lines.append("static int value_%d = compute(%d, buffer[%d]); /* item %d */\n"
                         % (i, i * 7, i % 97, i))
            if i % 10 == 9:
                lines.append("    if (value_%d > limit) { return value_%d - limit; }\n" % (i, i))
        block = "".join(lines).encode()
    else:
        words = " ".join("word%d" % (i % 1000) for i in range(200000)).encode()
        line = (words * (1000000 // len(words) + 1))[: 1000000 - 1] + b"\n"
        block = line
    with open(tmp, "wb") as f:
        written = 0
        while written + len(block) <= size:
            f.write(block)
            written += len(block)
        rest = size - written
        if rest:
            tail = block[:rest]
            f.write(tail[:-1] + b"\n")
    os.replace(tmp, path)


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def cpu_seconds(pid):
    """The CPU the process's threads have used, in seconds, to the nanosecond: the
    scheduler's own count (/proc/PID/task/*/schedstat). Ticks are 10 ms, and a tick is
    charged whole to whatever ran when it came; a figure of a few ticks is mostly that
    noise. Threads that ended are not in it (a step here is too short for pool threads to
    end), so start-to-idle figures keep using the ticks of /proc/PID/stat."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total / 1e9


def status_kb(pid, key):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def write_bytes(pid):
    with open("/proc/%d/io" % pid) as f:
        for line in f:
            if line.startswith("write_bytes:"):
                return int(line.split()[1])
    return 0


def wait_quiet(pid, since, quiet=1.0, limit=300.0):
    """Waits until the process's CPU grows by at most one tick in `quiet` seconds.
    Returns (the time it was last busy, CPU ticks at the end, whether the limit cut it).
    A lone tick (a caret blink crossing a tick) does not count as busy."""
    window_ticks, window_t = cpu_ticks(pid), since
    while True:
        time.sleep(POLL)
        now = time.monotonic()
        if os.waitpid(pid, os.WNOHANG) != (0, 0):
            raise RuntimeError("the program ended")
        c = cpu_ticks(pid)
        if c - window_ticks > 1:
            window_ticks, window_t = c, now
        if now - window_t >= quiet:
            return window_t, c, False
        if now - since > limit:
            return window_t, c, True


def xdo(display, *args):
    return subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True)


def main_window(display, pid, limit=60.0):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        r = xdo(display, "search", "--onlyvisible", "--pid", str(pid), "--name", ".")
        ids = [w for w in r.stdout.split() if w]
        best, area = None, 0
        for w in ids:
            g = xdo(display, "getwindowgeometry", "--shell", w).stdout
            vals = dict(l.split("=", 1) for l in g.split() if "=" in l)
            a = int(vals.get("WIDTH", 0)) * int(vals.get("HEIGHT", 0))
            if a > area:
                best, area = w, a
        if best and area > 200 * 200:
            return best
        time.sleep(0.2)
    return None


def one_run(tool, program, path, display):
    home = tempfile.mkdtemp(prefix="zun-e2e-")
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("XDG_", "QT_", "KDE", "DBUS_"))}
    env.update(HOME=home, DISPLAY=display, XDG_CONFIG_HOME=home + "/.config",
               XDG_STATE_HOME=home + "/.local/state", XDG_DATA_HOME=home + "/.local/share",
               XDG_CACHE_HOME=home + "/.cache", XDG_RUNTIME_DIR=home + "/run",
               QT_QPA_PLATFORM="xcb", LANG="ja_JP.UTF-8")
    os.makedirs(home + "/run", mode=0o700)
    if tool == "kate":
        # Kate's language-server plugin asks, in a modal box, whether to start clangd for a
        # C file: the box takes every key typed after it, and Kate's figures would be those
        # of a program doing nothing. The plugin is left off, as nothing of ours compares.
        os.makedirs(home + "/.config")
        with open(home + "/.config/katerc", "w") as f:
            f.write("[Kate Plugins]\nlspclientplugin=false\n")
        os.makedirs(home + "/.local/share/kate")
        with open(home + "/.local/share/kate/anonymous.katesession", "w") as f:
            f.write("[Kate Plugins]\nlspclientplugin=false\n")
        argv = ["kate", "--new", path]
    elif tool == "baseline":
        argv = [os.environ["ZUN_BENCH_BASELINE"], path]
    else:
        argv = [program, path]
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, cwd=home)
    pid = proc.pid
    out = {}
    try:
        t_idle, ticks, cut = wait_quiet(pid, start)
        out["idle_s"] = t_idle - start
        out["idle_cpu_s"] = ticks / TICK
        out["open_peak_kb"] = status_kb(pid, "VmHWM")
        out["cut"] = cut
        win = main_window(display, pid)
        if win is None:
            raise RuntimeError("no window")
        xdo(display, "windowfocus", "--sync", win)
        xdo(display, "key", "--window", win, "ctrl+End")
        t0 = time.monotonic()
        wait_quiet(pid, t0)
        s0, w0 = cpu_seconds(pid), write_bytes(pid)
        # --window would send synthetic events that Qt ignores; typing goes to the focus.
        xdo(display, "type", "--delay", "30", TYPED)
        t_last = time.monotonic()
        t_g, _, _ = wait_quiet(pid, t_last, quiet=2.0)
        s1 = cpu_seconds(pid)
        out["keys_cpu_s"] = s1 - s0
        out["keys_busy_after_s"] = max(0.0, t_g - t_last)
        # Keys that went elsewhere (a box, another widget) give figures that say nothing.
        # Kate marks a changed document in its title; ours keeps it for recovery, in a file
        # written within a second or two.
        if tool == "kate":
            title = xdo(display, "getwindowname", win).stdout
            reached = "*" in title
        else:
            reached = write_bytes(pid) > w0
        if not reached:
            # Kate opens a file of very long lines read-only: what it did until then
            # still counts.
            print("# %s: the keys did not reach the document; its key figures are left out"
                  % tool, flush=True)
            for key in KEY_FIGURES:
                out[key] = None
            out["peak_kb"] = status_kb(pid, "VmHWM")
            return out
        xdo(display, "key", "Return")
        t_ret = time.monotonic()
        t_g2, _, _ = wait_quiet(pid, t_ret, quiet=2.0)
        out["enter_cpu_s"] = cpu_seconds(pid) - s1
        out["enter_busy_after_s"] = max(0.0, t_g2 - t_ret)
        out["written_bytes"] = write_bytes(pid) - w0
        out["peak_kb"] = status_kb(pid, "VmHWM")
    finally:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()
        shutil.rmtree(home, ignore_errors=True)
    return out


def start_xvfb():
    given = os.environ.get("ZUN_BENCH_DISPLAY")
    if given:
        return given, None
    for n in range(88, 120):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            p = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(100):
                if os.path.exists("/tmp/.X11-unix/X%d" % n):
                    return ":%d" % n, p
                time.sleep(0.05)
            p.kill()
    raise RuntimeError("no free display for Xvfb")


def main():
    program, cache = os.path.abspath(sys.argv[1]), sys.argv[2]
    names = sys.argv[3:] or list(CORPORA)
    os.makedirs(cache, exist_ok=True)
    have_kate = shutil.which("kate") is not None and not os.environ.get("ZUN_BENCH_NO_KATE")
    if not have_kate:
        print("# Kate is not installed: no RATIO lines", flush=True)
    display, xvfb = start_xvfb()
    try:
        for name in names:
            fname, size, kind = CORPORA[name]
            path = os.path.join(cache, fname)
            make_corpus(path, size, kind)
            rounds = int(os.environ.get("ZUN_BENCH_ROUNDS", "1" if size > 500e6 else "3"))
            tools = ["ours"] + (["baseline"] if os.environ.get("ZUN_BENCH_BASELINE") else []) \
                + (["kate"] if have_kate else [])
            runs = {t: [] for t in tools}
            for _ in range(rounds):
                for t in tools:
                    try:
                        runs[t].append(one_run(t, program, path, display))
                    except RuntimeError as e:
                        print("# %s on %s: %s" % (t, name, e), flush=True)
            report(name, size, runs)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()


KEY_FIGURES = ("keys_cpu_s", "keys_busy_after_s", "enter_cpu_s", "enter_busy_after_s",
               "written_bytes")

FIGURES = [
    # key, bench suffix, unit, scale
    ("idle_s", "start_to_idle", "s", 1),
    ("idle_cpu_s", "start_to_idle_cpu", "s", 1),
    ("open_peak_kb", "open_peak_per_file_size", "x", None),
    ("peak_kb", "peak_mb", "MB", 1 / 1024),
    ("keys_cpu_s", "cpu_20_keys_at_end", "s", 1),
    ("keys_busy_after_s", "busy_after_last_key", "s", 1),
    ("enter_cpu_s", "cpu_enter_at_end", "s", 1),
    ("enter_busy_after_s", "busy_after_enter", "s", 1),
    ("written_bytes", "written_while_typing", "MB", 1e-6),
]


def report(name, size, runs):
    med = {}
    for t, rs in runs.items():
        if not rs:
            continue
        med[t] = {}
        for k, *_ in FIGURES:
            values = [r[k] for r in rs if r.get(k) is not None]
            med[t][k] = statistics.median(values) if values else None
        if any(r.get("cut") for r in rs):
            print("# %s %s: start to idle cut at the time limit" % (t, name))
    for key, suffix, unit, scale in FIGURES:
        value = lambda t: (med[t][key] * 1024 / size) if scale is None else med[t][key] * scale
        has = lambda t: t in med and med[t][key] is not None
        if has("ours"):
            print("BENCH e2e_%s_%s %.3f %s" % (name, suffix, value("ours"), unit))
        for other in ("baseline", "kate"):
            if not has(other):
                continue
            print("BENCH e2e_%s_%s_%s %.3f %s" % (name, suffix, other, value(other), unit))
            if has("ours") and value(other) > 0 and (key != "written_bytes" or other != "kate"):
                print("RATIO e2e_%s_%s_vs_%s %.2f"
                      % (name, suffix, other, value("ours") / value(other)))
    sys.stdout.flush()


if __name__ == "__main__":
    main()
