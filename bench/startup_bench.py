#!/usr/bin/python3
"""Start-up to the first mapped top-level window: orvex against a bare Qt window with a text editor
(build/bench/startup_bare_window), alternating, on one private Xvfb, each with a fresh settings
folder, so both are first starts.

Usage: bench/startup_bench.py [BUILD_DIR] [RUNS]      (defaults: build 11)
Prints each run's time, the medians and their ratio (orvex / bare). The machine's load shows in
both columns alike; compare ratios, never the milliseconds of different runs.
Beside the wall time it prints the processor time each process used from its start until it was
stopped right after its window appeared: on a busy machine the waits for a processor swamp the
wall times, while the processor times still tell what each start costs."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else 'build')
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 11
programs = {
    'orvex': ([os.path.join(build, 'src', 'app', 'orvex')], os.path.join(build, 'data')),
    'bare Qt': ([os.path.join(build, 'bench', 'startup_bare_window')], None),
}
for command, _ in programs.values():
    if not os.access(command[0], os.X_OK):
        sys.exit(f'{command[0]} is missing: cmake --build {build} --target orvex startup_bare_window')

# A display number of its own, away from the low ones other test runs on this machine pick.
number = next(n for n in range(200 + os.getpid() % 300, 1000) if not os.path.exists(f'/tmp/.X{n}-lock'))
name = f':{number}'
xvfb = subprocess.Popen(['Xvfb', name, '-screen', '0', '1400x900x24', '-nolisten', 'tcp'],
                        stderr=subprocess.DEVNULL)
home = tempfile.mkdtemp(prefix='orvex-startup-')
try:
    for _ in range(50):
        try:
            d = display.Display(name)
            break
        except Exception as e:  # the server may still be setting up its socket
            failure = e
            time.sleep(0.1)
    else:
        sys.exit(f'cannot connect to Xvfb on {name}: {failure}')
    d.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.sync()
    pid_atom = d.intern_atom('_NET_WM_PID')

    def owner(window):
        try:
            prop = window.get_full_property(pid_atom, X.AnyPropertyType)
            return prop.value[0] if prop else None
        except Exception:  # the window is gone already
            return None

    def once(command, cwd):
        # A fresh settings folder and runtime folder each time: a first start, and no running copy.
        run = tempfile.mkdtemp(dir=home)
        os.makedirs(run + '/runtime', mode=0o700)
        env = dict(os.environ, DISPLAY=name, HOME=run, XDG_CONFIG_HOME=run + '/config',
                   XDG_RUNTIME_DIR=run + '/runtime')
        while d.pending_events():
            d.next_event()
        start = time.perf_counter()
        process = subprocess.Popen(command, cwd=cwd or run, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        mapped = None
        while mapped is None and time.perf_counter() - start < 20:
            if d.pending_events():
                event = d.next_event()
                if event.type == X.MapNotify and not event.override:
                    t = time.perf_counter() - start
                    if owner(event.window) == process.pid:  # not some other client's window
                        mapped = t
            else:
                time.sleep(0.0005)
        process.terminate()
        _, _, usage = os.wait4(process.pid, 0)
        process.returncode = 0  # reaped above
        return mapped, usage.ru_utime + usage.ru_stime

    times = {key: [] for key in programs}
    cpu = {key: [] for key in programs}
    for i in range(runs):
        for key in (list(programs) if i % 2 == 0 else reversed(list(programs))):
            t, used = once(*programs[key])
            if t is None:
                sys.exit(f'{key}: no window was mapped within 20 s')
            times[key].append(t)
            cpu[key].append(used)
finally:
    xvfb.terminate()
    xvfb.wait()
    shutil.rmtree(home, ignore_errors=True)

medians = {key: statistics.median(values) for key, values in times.items()}
cpu_medians = {key: statistics.median(values) for key, values in cpu.items()}
for key, values in times.items():
    print(f'{key:8} ms', [round(t * 1000) for t in values])
for key, values in cpu.items():
    print(f'{key:8} cpu ms', [round(t * 1000) for t in values])
print(f"start-up to mapped window: orvex {medians['orvex'] * 1000:.0f} ms, "
      f"bare Qt {medians['bare Qt'] * 1000:.0f} ms, ratio {medians['orvex'] / medians['bare Qt']:.2f}")
print(f"processor time to mapped window: orvex {cpu_medians['orvex'] * 1000:.0f} ms, "
      f"bare Qt {cpu_medians['bare Qt'] * 1000:.0f} ms, "
      f"ratio {cpu_medians['orvex'] / cpu_medians['bare Qt']:.2f}")
