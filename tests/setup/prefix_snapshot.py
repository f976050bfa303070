#!/usr/bin/env python3
"""Snapshot of a Wine prefix for before/after comparisons: every file and folder under drive_c
and every registry key and value of system.reg and user.reg, one sorted line each, without the
timestamps Wine writes. Lines matching the noise patterns (what Wine itself changes between
starts) are left out.

usage: prefix_snapshot.py PREFIX OUTPUT
"""
import os
import re
import sys

# What Wine rewrites on its own at every start or restart.
NOISE = [
    r"^reg: \[System\\\\CurrentControlSet\\\\Control\\\\Session Manager\\\\Environment\]",
    r"^reg: \[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\Perflib",
    r"^reg: \[Hardware\\\\",
    r"^reg: \[System\\\\CurrentControlSet\\\\Enum\\\\",
    r"^reg: \[System\\\\CurrentControlSet\\\\Control\\\\Class\\\\",
    r"^reg: \[System\\\\CurrentControlSet\\\\Control\\\\DeviceClasses\\\\",
    r"^reg: \[System\\\\CurrentControlSet\\\\Services\\\\",
    r"^reg: \[Volatile Environment\]",
    r"^reg: \[Software\\\\Wine\\\\",
    r"^reg: \[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer",
    r"^reg: \[Software\\\\Microsoft\\\\Cryptography\\\\RNG\]",
    r"^reg: \[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\Time Zones\\\\",
    r"^reg: \[System\\\\CurrentControlSet\\\\Control\\\\TimeZoneInformation\]",
    r"^file: windows/(temp|logs)/",
    r"^file: users/[^/]+/(Temp|AppData/Local/Temp)/",
    r"^file: windows/system32/(wbem/Repository|catroot)",
]
NOISE_RE = [re.compile(p) for p in NOISE]


def registry_lines(path, hive):
    lines = []
    key = None
    with open(path, encoding="utf-8", errors="replace") as f:
        pending = ""
        for raw in f:
            line = raw.rstrip("\n")
            if pending:
                line = pending + line.lstrip()
                pending = ""
            if line.endswith("\\") and not line.startswith("["):
                pending = line[:-1]
                continue
            if line.startswith("#") or line.startswith(";") or not line.strip():
                continue
            if line.startswith("["):
                # "[Key\\Path] 1234567890" -> the key without its timestamp
                key = line[: line.index("]") + 1] if "]" in line else line
                lines.append("reg: %s %s" % (key, hive))
            elif key:
                lines.append("reg: %s %s %s" % (key, hive, line))
    return lines


def main():
    prefix, output = sys.argv[1], sys.argv[2]
    entries = []
    drive = os.path.join(prefix, "drive_c")
    for root, dirs, files in os.walk(drive):
        for name in dirs + files:
            rel = os.path.relpath(os.path.join(root, name), drive).replace(os.sep, "/")
            entries.append("file: " + rel)
    entries += registry_lines(os.path.join(prefix, "system.reg"), "HKLM")
    entries += registry_lines(os.path.join(prefix, "user.reg"), "HKCU")
    entries = sorted(set(e for e in entries if not any(r.search(e) for r in NOISE_RE)))
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(entries) + "\n")


if __name__ == "__main__":
    main()
