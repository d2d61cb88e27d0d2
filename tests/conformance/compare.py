#!/usr/bin/env python3
"""Compares two folders of "key=value" reports key by key and prints, per area (the key's
first word), how many keys matched, differed, differed as intended and differ while the work that
makes them match is awaited (the awaited list, which shrinks to nothing). Exits 1 when a key
differs that neither list names, or when a key is missing on either side."""
import argparse
import pathlib
import sys


def read_report(path):
    values = {}
    for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
        if "=" in line:
            key, value = line.split("=", 1)
            values[key] = value
    return values


def read_intended(path):
    """Lines "KEY  DEVICE-VALUE  REASON": the device answers DEVICE-VALUE where desktop Win32
    answers otherwise, for the reason given."""
    intended = {}
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        parts = line.split(None, 2)
        if len(parts) < 3:
            sys.exit(f"intended differences: malformed line: {line}")
        intended[parts[0]] = (parts[1], parts[2])
    return intended


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--expected", required=True)
    parser.add_argument("--actual", required=True)
    parser.add_argument("--intended", required=True)
    parser.add_argument("--awaiting", default=None)
    parser.add_argument("--title", default="")
    arguments = parser.parse_args()
    intended = read_intended(arguments.intended)
    awaiting = set()
    if arguments.awaiting:
        for line in pathlib.Path(arguments.awaiting).read_text(encoding="utf-8").splitlines():
            if line.strip() and not line.startswith("#"):
                awaiting.add(line.split()[0])
    areas = {}
    failures = []
    used = set()
    expected_files = sorted(pathlib.Path(arguments.expected).glob("*.txt"))
    if not expected_files:
        sys.exit(f"no expected reports in {arguments.expected}")
    for expected_file in expected_files:
        actual_file = pathlib.Path(arguments.actual) / expected_file.name
        expected = read_report(expected_file)
        actual = read_report(actual_file) if actual_file.exists() else {}
        for key in sorted(set(expected) | set(actual)):
            area = key.split(".", 1)[0]
            counts = areas.setdefault(area, [0, 0, 0, 0])
            want, got = expected.get(key), actual.get(key)
            if want == got:
                counts[0] += 1
                if key in awaiting:
                    print(f"  note: {key} now matches: take it out of the awaited list")
            elif key in intended and intended[key][0] == got and want is not None:
                counts[2] += 1
                used.add(key)
            elif key in awaiting:
                counts[3] += 1
            else:
                counts[1] += 1
                failures.append(f"  {expected_file.stem}: {key}: desktop {want!r}, here {got!r}")
    print(f"conformance: {arguments.title}")
    print(f"  {'area':<12} {'matched':>8} {'differing':>10} {'intended':>9} {'awaited':>8}")
    for area in sorted(areas):
        matched, differing, expected_differences, awaited = areas[area]
        print(f"  {area:<12} {matched:>8} {differing:>10} {expected_differences:>9} {awaited:>8}")
    totals = [sum(counts[index] for counts in areas.values()) for index in range(4)]
    print(f"  {'all':<12} {totals[0]:>8} {totals[1]:>10} {totals[2]:>9} {totals[3]:>8}")
    for key in sorted(set(intended) - used):
        print(f"  note: intended difference {key} did not occur")
    if failures:
        print("differences not in the intended list:")
        print("\n".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
