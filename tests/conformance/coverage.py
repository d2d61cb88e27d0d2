#!/usr/bin/env python3
"""Which declared calls and which control messages the conformance programs exercise.

Lists every function declared in platform/include and every message and notification the
built-in controls handle (their procedures' cases in server/window_manager/controls), each with
the conformance keys that exercise it: the key a statement reports, or for a statement that
reports none, the next key its program reports. A call a program cannot make on desktop Win32 is
listed in device_only.txt with its reason, and counts as covered when a device-side test
program (tests/device_programs) calls it. Prints "functions covered: N of M" and "messages
covered: N of M" last."""
import argparse
import pathlib
import re
import sys

MESSAGE_PREFIXES = ("WM_", "LB_", "EM_", "SBM_", "BM_", "EN_", "LBN_", "BN_")
KEY = re.compile(r'Report\w*\(\s*TEXT\("([^"]+)"\)|FORMAT\("([^"]+)"')


def declared_functions(include):
    names = set()
    declaration = re.compile(r"^[A-Za-z_][\w \*]*?\b(?:WINAPIV?\s+)?([A-Za-z_]\w*)\s*\(", re.M)
    for header in sorted(include.glob("*.h")):
        for match in declaration.finditer(header.read_text(encoding="utf-8")):
            line = header.read_text(encoding="utf-8")[match.start():].split("\n", 1)[0]
            if line.startswith(("#", "typedef", "struct", "return")) or "(*" in line:
                continue
            names.add(match.group(1))
    return sorted(names)


def handled_messages(controls):
    names = set()
    for source in sorted(controls.glob("*.cpp")):
        text = source.read_text(encoding="utf-8")
        for match in re.finditer(r"\bcase\s+([A-Z]+_[A-Z0-9_]+)\s*:", text):
            if match.group(1).startswith(MESSAGE_PREFIXES):
                names.add(match.group(1))
        # The notifications a control sends its parent.
        for match in re.finditer(r"\b((?:EN|LBN|BN)_[A-Z]+)\b", text):
            names.add(match.group(1))
    return sorted(names)


def statements(source):
    """The program's statements, in order, comments left out."""
    text = re.sub(r"//[^\n]*", "", source.read_text(encoding="utf-8"))
    return [part for part in re.split(r";|\{|\}", text) if part.strip()]


def uses(programs, names):
    """For each name, the keys of the statements that use it, in every program."""
    found = {name: [] for name in names}
    pattern = re.compile(r"\b(" + "|".join(map(re.escape, names)) + r")\b")
    for source in sorted(programs.glob("*.cpp")):
        parts = statements(source)
        keys = []
        for part in parts:
            match = next((m for m in KEY.finditer(part)), None)
            keys.append((match.group(1) or match.group(2)) if match else None)
        for index, part in enumerate(parts):
            key = next((k for k in keys[index:] if k is not None), None)
            for match in pattern.finditer(part):
                if key is not None and key not in found[match.group(1)]:
                    found[match.group(1)].append(key)
    return found


def device_only(path):
    reasons = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            name, reason = line.split(None, 1)
            reasons[name] = reason
    return reasons


def called_by_device_tests(folder, names):
    text = "\n".join(p.read_text(encoding="utf-8") for p in sorted(folder.glob("*.cpp")))
    return {name for name in names if re.search(r"\b" + re.escape(name) + r"\s*\(", text)}


def report(title, names, found, reasons, device_tested):
    covered = 0
    print(f"{title}:")
    for name in names:
        if name in reasons:
            tested = name in device_tested
            covered += tested
            state = "device test" if tested else "no device test"
            print(f"  {name:32} device-only ({reasons[name]}); {state}")
        elif found[name]:
            covered += 1
            shown = ", ".join(found[name][:4]) + (" ..." if len(found[name]) > 4 else "")
            print(f"  {name:32} {shown}")
        else:
            print(f"  {name:32} not covered")
    return covered


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True, help="the source tree's root")
    root = pathlib.Path(parser.parse_args().source)
    here = root / "tests" / "conformance"
    functions = declared_functions(root / "platform" / "include")
    messages = handled_messages(root / "platform" / "server" / "window_manager" / "controls")
    reasons = device_only(here / "device_only.txt")
    unknown = sorted(set(reasons) - set(functions))
    if unknown:
        sys.exit(f"coverage: device_only.txt names what platform/include does not declare: {unknown}")
    device_tested = called_by_device_tests(root / "tests" / "device_programs", reasons)
    covered_functions = report("functions", functions, uses(here / "programs", functions), reasons,
                               device_tested)
    covered_messages = report("messages", messages, uses(here / "programs", messages), {}, set())
    print(f"functions covered: {covered_functions} of {len(functions)}")
    print(f"messages covered: {covered_messages} of {len(messages)}")


if __name__ == "__main__":
    main()
