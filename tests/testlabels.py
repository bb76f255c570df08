#!/usr/bin/env python3
"""Checks every test of a build, as CTest lists it, for a <folder>.<name> name and a label.

    testlabels.py <ctest> <build folder> <label>...

A test without one of the labels is missing from the label runs (`ctest -L unit` is the everyday
loop), so it would only ever run in the full run.
"""
import json
import re
import subprocess
import sys

NAME = re.compile(r"^[a-z][a-z0-9_]*(\.[a-z0-9_]+)+$")


def main():
    ctest, build, labels = sys.argv[1], sys.argv[2], set(sys.argv[3:])
    listing = subprocess.run([ctest, "--show-only=json-v1"], cwd=build, check=True,
                             capture_output=True, text=True).stdout
    faults = []
    for test in json.loads(listing)["tests"]:
        name = test["name"]
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        if not NAME.match(name):
            faults.append(f"{name}: not named <folder>.<name>")
        if not labels & set(props.get("LABELS", [])):
            faults.append(f"{name}: none of the labels {' '.join(sorted(labels))}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
