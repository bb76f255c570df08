#!/usr/bin/env python3
"""Old-style configuration text converted by `orvex-cli import` must give the words gpasm
assembles from the original text, compared under each word's mask (gpasm is the oracle for both).
Text with nothing configuration-like in it is refused."""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from assemble_library import read_hex  # noqa: E402

CONVERSIONS = [
    ("18F4550", "__CONFIG _CONFIG2L, _PWRT_ON_2L & _BOR_OFF_2L"),
    ("18F4550", "__CONFIG _CONFIG1H, _FOSC_HS_1H\n    __CONFIG _CONFIG2H, _WDT_OFF_2H"),
    ("16F628A", "__CONFIG _INTRC_OSC_NOCLKOUT & _WDT_OFF & _PWRTE_ON"),
    ("12F683", "__CONFIG _INTRC_OSC_NOCLKOUT & _WDT_OFF & _MCLRE_OFF"),
    ("16F690", "__CONFIG _BOR_OFF & _INTRC_OSC_NOCLKOUT"),
    ("16F877A", "__CONFIG _HS_OSC & _WDT_OFF & _LVP_OFF"),
    ("16F877A", "__config H'3F31'"),
    ("16F877A", "__CONFIG H'2007', 3F36h & _WDT_OFF"),
    ("16F1827", "__CONFIG _CONFIG1, 0x2FE4\n    __CONFIG _CONFIG2, B'01101111111111'"),
    ("16F1827", "__CONFIG 0x3FA4"),
    ("18F4550", "__CONFIG 0x300001, 0x08\n    __CONFIG _CONFIG2L, H'F9' & _PWRT_ON_2L"),
]

NOTHING = [
    ("empty", ""),
    ("C source", "int main(void)\n{\n    return 0;\n}\n"),
    ("junk", "qwerty uiop asdf\n"),
]


def read_words(data, device):
    words = []
    with open(os.path.join(data, "PIC", "PIC%s.words" % device)) as f:
        for line in f:
            fields = line.split()
            if fields and fields[0] == "WORD":
                words.append((fields[1], int(fields[2], 16), int(fields[3], 16)))
    return words


def word_at(memory, address, byte_wide):
    if byte_wide:
        return memory.get(address)
    lo, hi = memory.get(2 * address), memory.get(2 * address + 1)
    return None if lo is None or hi is None else lo | (hi << 8)


def assemble(args, workdir, tag, device, body, include):
    source = os.path.join(workdir, tag + ".asm")
    with open(source, "w") as f:
        f.write("    LIST p=%s\n" % device)
        if include:
            f.write("    #include <p%s.inc>\n" % device.lower())
        f.write(body + "\n    END\n")
    run = subprocess.run([args.gpasm, "-I", args.headers, "-o", os.path.join(workdir, tag + ".hex"),
                          source], capture_output=True, text=True, cwd=workdir)
    if run.returncode != 0:
        raise RuntimeError("gpasm failed on %s: %s" % (tag, run.stdout + run.stderr))
    return read_hex(os.path.join(workdir, tag + ".hex"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--headers", default="/usr/share/gputils/header")
    parser.add_argument("--gpasm", default="gpasm")
    args = parser.parse_args()
    failures = []
    with tempfile.TemporaryDirectory() as workdir:
        for n, (device, text) in enumerate(CONVERSIONS):
            original = "    LIST p=%s\n    %s\n" % (device, text)
            path = os.path.join(workdir, "in%d.asm" % n)
            with open(path, "w") as f:
                f.write(original)
            run = subprocess.run([args.cli, "--data", args.data, "import", path, "--tessel3",
                                  "off", "--headers", "off", "--verify", "off"],
                                 capture_output=True, text=True)
            if run.returncode != 0:
                failures.append("%s %r: import exit %d: %s"
                                % (device, text, run.returncode, run.stderr.strip()))
                continue
            want = assemble(args, workdir, "old%d" % n, device, "    " + text, True)
            got = assemble(args, workdir, "new%d" % n, device, run.stdout, False)
            for name, address, mask in read_words(args.data, device):
                a = word_at(want, address, device.startswith("18"))
                b = word_at(got, address, device.startswith("18"))
                if a is not None and (b is None or (a & mask) != (b & mask)):
                    failures.append("%s %r: %s is %s after conversion, gpasm gives 0x%X"
                                    % (device, text, name,
                                       "missing" if b is None else "0x%X" % (b & mask), a & mask))
        for what, text in NOTHING:
            path = os.path.join(workdir, "nothing.txt")
            with open(path, "w") as f:
                f.write(text)
            run = subprocess.run([args.cli, "--data", args.data, "import", "--device", "18F4550",
                                  path], capture_output=True, text=True)
            if run.returncode != 1 or "No configuration text found." not in run.stderr:
                failures.append("%s: exit %d, stderr %r" % (what, run.returncode, run.stderr))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
