#!/usr/bin/env python3
"""Runs one command and writes its wall time in seconds, its CPU time (user
and system, in seconds) and its peak resident memory in KiB to OUTPUT_FILE,
as "WALL CPU KIB".

Used by run_benchmark.sh for every program it times. The command runs with
the standard input, output and error it inherits. The CPU time is the
kernel's own account of the child (wait4), to the microsecond.

The peak is the command's VmHWM from /proc, read every 0.2 ms while it runs:
the kernel's own child peak (wait4 ru_maxrss) is useless here, because a
child started from this interpreter keeps the interpreter's peak across
exec. Sampling can miss a peak that lasts less than a sample; the programs
measured hold their memory from start to end.

Usage: rusage_run.py OUTPUT_FILE COMMAND [ARGUMENT...]
"""
import os
import sys
import time


def vm_hwm_kib(pid: int):
    try:
        with open(f"/proc/{pid}/status", encoding="ascii", errors="replace") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def main() -> int:
    if len(sys.argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    report, command = sys.argv[1], sys.argv[2:]
    start = time.perf_counter()
    pid = os.posix_spawnp(command[0], command, os.environ)
    peak = None
    while True:
        done, status, usage = os.wait4(pid, os.WNOHANG)
        if done:
            break
        sample = vm_hwm_kib(pid)
        if sample is not None and (peak is None or sample > peak):
            peak = sample
        time.sleep(0.0002)
    wall = time.perf_counter() - start
    with open(report, "w", encoding="ascii") as out:
        cpu = usage.ru_utime + usage.ru_stime
        out.write(f"{wall:.6f} {cpu:.6f} {peak if peak is not None else 'n/a'}\n")
    return os.waitstatus_to_exitcode(status)


if __name__ == "__main__":
    sys.exit(main())
