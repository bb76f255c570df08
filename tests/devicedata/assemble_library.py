#!/usr/bin/env python3
"""Checks every device of a device library against gpasm's processor table.

For a device that gpasm has configuration words for, the oracle is that table alone (`gpasm -s`,
read once for all devices):
  - chip-default marks: every setting with options carries exactly one "default = true", on the
    option whose value the table gives as the field's default; a setting whose default value
    matches none of its options carries none, and is listed in the no-default file with why;
  - the text generated with no choice made (assembler form) assembles into the device's default
    words, compared under each word's mask, in every style the device offers;
  - with one non-default option chosen in every setting, every word differs from its default in
    exactly the chosen fields, each holding the chosen value; old and new style choose the same
    options, so both must give the same words;
  - the words Orvex computes for the same choices (`orvex-cli words`) equal, under each word's
    mask, the words gpasm assembled in every style;
  - `orvex-cli import --device` of each hex file gpasm made gives back the choices it came from:
    the text it prints is the text that was assembled. A field value no option has is reported
    only for the settings listed without a default, and only where nothing was chosen in them;
  - the C text (defaults, and the same choices), each `#pragma config` line turned into the
    `CONFIG` line it stands for, assembles into the same words as the new style, and importing
    the C text gives back the very text (the same choices).
A device gpasm has no words for is checked in the old style against its header's symbols: the
defaults must be the erased state (all bits of the field set), a chosen option its symbol's bits.

Exit status 0 when every device outside the list of known failures passes; the report names each
failure and why."""

import argparse
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

KEY = (b"Nblo iujyl wuumiy vlz m mzyw ycqsk lc; chxx each one with care "
       b"and read the data sheet twice (\xa7 42).")
EQU = re.compile(r"^\s*(_\w+)\s+EQU\s+H'([0-9A-Fa-f]+)'", re.M)


def unscramble(data):
    out = bytearray(len(data))
    for k, b in enumerate(data):
        i = (k + 1) % len(KEY)
        out[k] = (~b ^ (KEY[i - 1] if i else 0)) & 0xFF
    return bytes(out)


def decode(data):
    if data.startswith(b"\xef\xbb\xbf"):
        return data[3:].decode("utf-8")
    return data.decode("cp1252", errors="replace")


class Option:
    def __init__(self, text):
        self.text = text
        self.attrs = {}

    def attr(self, key):
        return self.attrs.get(key, "")

    def value(self):
        """The new-style value name: "RCIO6" of "FOSC = RCIO6"."""
        return self.attr("config").partition(" = ")[2]

    def is_default(self):
        return self.attr("default") == "true"


def read_tree(path):
    """[(register, [(setting, [Option])])] from a .cfgtree file."""
    with open(path, "rb") as f:
        lines = decode(unscramble(f.read())).split("\n")
    registers = []
    option = None
    for line in lines[1:]:
        if not line:
            continue
        depth = len(line) - len(line.lstrip("\t "))
        text = line[depth:]
        if depth == 1:
            registers.append((text, []))
        elif depth == 2:
            registers[-1][1].append((text, []))
        elif depth == 3:
            option = Option(text)
            registers[-1][1][-1][1].append(option)
        elif depth == 4 and " = " in text:
            key, value = text.split(" = ", 1)
            option.attrs.setdefault(key, value)
    for _, settings in registers:
        for _, options in settings:
            options[:] = [o for o in options if o.attrs]  # a setting's "desc = ..." line
    return registers


def read_hex(path):
    memory = {}
    base = 0
    with open(path) as f:
        for line in f.read().splitlines():
            if not line.startswith(":"):
                continue
            raw = bytes.fromhex(line[1:])
            count, address, kind = raw[0], (raw[1] << 8) | raw[2], raw[3]
            if kind == 0:
                for i in range(count):
                    memory[base + address + i] = raw[4 + i]
            elif kind == 4:
                base = ((raw[4] << 8) | raw[5]) << 16
    return memory


class Word:
    def __init__(self, address, mask, default):
        self.address = address
        self.mask = mask
        self.default = default


class Directive:
    def __init__(self, word):
        self.word = word
        self.options = {}  # name -> value within the word
        self.default = None  # the option gpasm marks "(default)"
        self.mask = 0


def read_tables(listing):
    """{device: {directive: Directive}} from gpasm's listing of every processor; a device with no
    configuration words is absent."""
    tables = {}
    directives = None
    directive = None
    word = None
    for line in listing.splitlines():
        m = re.match(r"Names\s*:.*,\s*(\S+)$", line)
        if m:
            directives = tables.setdefault(m.group(1).upper(), {})
            continue
        m = re.match(r"\s+Config Word\s*:\s*address = 0x([0-9A-F]+), mask = 0x([0-9A-F]+), "
                     r"default = 0x([0-9A-F]+)", line, re.I)
        if m:
            word = Word(*(int(g, 16) for g in m.groups()))
            continue
        m = re.match(r"\s+Directive:\s*(\S+)", line)
        if m and word is not None:
            directive = directives.setdefault(m.group(1), Directive(word))
            continue
        m = re.match(r"\s+Option:\s*(\S+)\s*=\s*0x([0-9A-Fa-f]+)(\s*\(default\))?", line)
        if m and directive is not None:
            value = int(m.group(2), 16)
            directive.options.setdefault(m.group(1), value)
            directive.mask |= value
            if m.group(3) and directive.default is None:
                directive.default = m.group(1)
    return {name: table for name, table in tables.items() if table}


WORDS_CHECKED = set()  # devices whose computed words matched gpasm in at least one style
IMPORTED = set()  # devices whose every assembled hex file imported back into its choices


class Failure(Exception):
    pass


class Device:
    def __init__(self, name, args, table):
        self.name = name
        self.args = args
        self.table = table
        self.header = os.path.join(args.headers, "p" + name.lower() + ".inc")
        with open(self.header, encoding="latin-1") as f:
            self.symbols = {m.group(1): int(m.group(2), 16) for m in EQU.finditer(f.read())}
        self.registers = read_tree(os.path.join(args.data, "PIC", "PIC" + name + ".cfgtree"))
        self.settings = [(r, s, o) for r, settings in self.registers for s, o in settings if o]
        self.byte_wide = name.startswith("18")

    def symbol(self, option):
        return self.symbols.get(option.attr("__config") or option.attr("legacy"))

    # --- devices gpasm has words for ---------------------------------------------------------

    def field_value(self, directive, option):
        """The option's bits within its field: by its name in gpasm's table, else by its symbol."""
        if option.value() in directive.options:
            return directive.options[option.value()]
        symbol = self.symbol(option)
        return None if symbol is None else symbol & directive.mask

    def marks(self):
        """([wrong mark], [setting without a default and why]) as report lines."""
        wrong, without = [], []
        for _, setting, options in self.settings:
            directive = self.table.get(setting)
            if directive is None:
                wrong.append("%s: gpasm has no directive %s" % (self.name, setting))
                continue
            marked = [o.text for o in options if o.is_default()]
            default = directive.options.get(directive.default)
            expected = [o.text for o in options
                        if default is not None and self.field_value(directive, o) == default]
            if not expected:
                if marked:
                    wrong.append("%s %s: marked %s, but no option holds the default"
                                 % (self.name, setting, marked))
                field = directive.word.default & directive.mask
                without.append("%s %s %s" % (self.name, setting, (
                    "default value 0x%X matches no option" % field if default is None else
                    "default %s = 0x%X has no option here" % (directive.default, default))))
            elif len(marked) != 1 or marked[0] not in expected:
                wrong.append("%s %s: marked %s, gpasm's default is %s"
                             % (self.name, setting, marked or "nothing", directive.default))
        return wrong, without

    def choices(self, styles):
        """{setting: Option}: in every setting, the first option other than the default that
        every style in use can write."""
        keys = {"new": ("config",), "old": ("__config", "legacy"), "c": ("config",)}
        chosen = {}
        names = [s for _, s, _ in self.settings]
        for _, setting, options in self.settings:
            if names.count(setting) > 1:
                continue  # --choose reaches only the first setting of a name
            for o in options:
                if not all(any(o.attr(k) for k in keys[s]) for s in styles):
                    continue
                if self.table:
                    directive = self.table.get(setting)
                    if directive is None:
                        break  # a wrong setting, reported with the marks
                    value = self.field_value(directive, o)
                    if value is None or value == directive.options.get(directive.default):
                        continue
                elif o.is_default():
                    continue
                chosen[setting] = o
                break
        return chosen

    def expected(self, chosen, memory):
        """{address: (mask, bits)} the text with these choices must assemble into."""
        if self.table:
            return self.expected_words(chosen)
        return self.header_words(chosen, memory)

    def expected_words(self, chosen):
        """{address: (mask, bits)}: the default words of every word the tree has a setting in,
        with the chosen fields replaced."""
        words = {}
        for _, setting, _ in self.settings:
            if setting in self.table:
                word = self.table[setting].word
                words[word.address] = (word.mask, word.default)
        for setting, option in chosen.items():
            directive = self.table[setting]
            mask, bits = words[directive.word.address]
            value = self.field_value(directive, option)
            words[directive.word.address] = (mask, (bits & ~directive.mask) | value)
        return words

    # --- devices gpasm has no words for: the header's symbols --------------------------------

    def address(self, register):
        if "_" + register in self.symbols:
            return self.symbols["_" + register]
        return None

    def header_words(self, chosen, memory):
        """{address: (mask, bits)} from the symbols: each field erased (all ones) unless chosen."""
        words = {}
        for register, setting, options in self.settings:
            values = [self.symbol(o) for o in options]
            if None in values:
                raise Failure("%s has an option without a symbol" % setting)
            mask = 0
            for v in values:
                mask |= v ^ values[0]
            bits = self.symbol(chosen[setting]) if setting in chosen else ~0
            address = self.address(register)
            if address is None and len(self.registers) == 1 and memory:
                # The header does not name the address of its only word: the only data there is.
                address = min(memory) if self.byte_wide else min(memory) // 2
            if address is None:
                raise Failure("no address for " + register)
            word_mask, word_bits = words.get(address, (0, ~0))
            words[address] = (word_mask | mask, word_bits & (bits | ~mask))
        return words

    # --- generation and assembly -------------------------------------------------------------

    def generate(self, style, chosen):
        command = [self.args.cli, "--data", self.args.data, "generate", self.name,
                   "--tessel3", "off", "--headers", "off", "--verify", "off"]
        if style != "new":
            command += ["--style", style]
        for setting, option in chosen.items():
            command += ["--choose", setting + "=" + option.text]
        run = subprocess.run(command, capture_output=True, text=True)
        if run.returncode != 0:
            raise Failure("orvex-cli failed: " + run.stderr.strip())
        lines = [l for l in run.stdout.split("\n") if l not in ("ASM", "ENDASM")]
        if style == "c":
            return lines if any(l.startswith("#pragma config ") for l in lines) else None
        if style == "old" and "Old Style __config not available for this MCU" in lines:
            return None
        if style == "new" and not any(l.strip() for l in lines):
            return None
        return lines

    def assemble(self, lines, workdir, tag):
        if tag.startswith("c-"):
            lines = c_as_config(lines)
        source = os.path.join(workdir, tag + ".asm")
        with open(source, "w", encoding="utf-8") as f:
            f.write("    LIST p=%s\n" % self.name)
            if tag.startswith("old"):  # CONFIG needs none of the header's symbols
                f.write("    #include <p%s.inc>\n" % self.name.lower())
            f.write("\n".join(lines) + "\n    END\n")
        hex_path = os.path.join(workdir, tag + ".hex")
        run = subprocess.run([self.args.gpasm, "-I", self.args.headers, "-o", hex_path, source],
                             capture_output=True, text=True, cwd=workdir)
        if run.returncode != 0:
            errors = [l for l in run.stdout.splitlines() + run.stderr.splitlines()
                      if "Error" in l]
            raise Failure("gpasm: " + (errors[0] if errors else "exit %d" % run.returncode))
        return hex_path, read_hex(hex_path)

    def import_hex(self, hex_path, style, lines, chosen, without):
        """Reads gpasm's hex file back through `orvex-cli import` and requires the text it came
        from; `without` names the settings whose erased field no option has."""
        command = [self.args.cli, "--data", self.args.data, "import", "--device", self.name,
                   "--tessel3", "off", "--headers", "off", "--verify", "off", hex_path]
        if style == "old":
            command[-1:-1] = ["--style", "old"]
        run = subprocess.run(command, capture_output=True, text=True)
        unknown = re.compile(r"^0\t\w+ = 0x[0-9A-F]+\t(\w+) is 0x[0-9A-F]+, which no option has$")
        problems = run.stderr.splitlines()
        settings = [unknown.match(p) and unknown.match(p).group(1) for p in problems]
        allowed = all(s in without and s not in chosen for s in settings)
        if run.returncode != (1 if problems else 0) or not allowed:
            raise Failure("import of the hex: exit %d, %s"
                          % (run.returncode, "; ".join(problems) or "no message"))
        back = [l for l in run.stdout.split("\n") if l not in ("ASM", "ENDASM")]
        if back != lines:
            first = next(i for i in range(min(len(back), len(lines)) + 1)
                         if i >= len(back) or i >= len(lines) or back[i] != lines[i])
            raise Failure("import of the hex gives other choices: line %d is %r, was %r" % (
                first + 1, back[first] if first < len(back) else None,
                lines[first] if first < len(lines) else None))

    def import_c(self, lines, workdir, tag):
        """Reads the C text back through `orvex-cli import` and requires the very text."""
        source = os.path.join(workdir, tag + ".c")
        with open(source, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        run = subprocess.run([self.args.cli, "--data", self.args.data, "import", "--device",
                              self.name, "--style", "c", "--headers", "off", source],
                             capture_output=True, text=True)
        back = run.stdout.split("\n")
        if run.returncode != 0 or back != lines:
            raise Failure("import of the C text: exit %d, %s" % (
                run.returncode, run.stderr.strip().replace("\n", "; ") or "other choices"))

    def word(self, memory, address):
        if self.byte_wide:
            return memory.get(address)
        lo, hi = memory.get(2 * address), memory.get(2 * address + 1)
        return None if lo is None or hi is None else lo | (hi << 8)

    def orvex_words(self, chosen):
        """{address: (mask, value)} as `orvex-cli words` computes them for these choices."""
        command = [self.args.cli, "--data", self.args.data, "words", self.name]
        for setting, option in chosen.items():
            command += ["--choose", setting + "=" + option.text]
        run = subprocess.run(command, capture_output=True, text=True)
        if run.returncode != 0:
            raise Failure("orvex-cli words failed: " + run.stderr.strip())
        words = {}
        for line in run.stdout.splitlines():
            _, address, value, mask = line.split("\t")
            words[int(address, 16)] = (int(mask, 16), int(value, 16))
        return words

    def compare(self, memory, words, what):
        for address, (mask, bits) in sorted(words.items()):
            found = self.word(memory, address)
            if found is None:
                raise Failure("%s: no word at %X in the hex output" % (what, address))
            if (found & mask) != (bits & mask):
                raise Failure("%s: word at %X is %X, expected %X under mask %X"
                              % (what, address, found & mask, bits & mask, mask))


def c_as_config(lines):
    """The CONFIG lines the C text's #pragma config lines stand for; its comments dropped."""
    config = []
    for line in lines:
        if line.startswith("#pragma config "):
            config.append("    CONFIG " + line[len("#pragma config "):].split("//", 1)[0].strip())
    return config


def check_device(name, args, tables):
    """(name, {style: None | "n/a" | reason}, wrong marks, settings without a default)."""
    try:
        device = Device(name, args, tables.get(name))
    except (OSError, IndexError, AttributeError) as e:
        return name, {s: "cannot read: %s" % e for s in ("new", "old", "c")}, [], []
    results = {}
    wrong, without = device.marks() if device.table else ([], [])
    with tempfile.TemporaryDirectory() as workdir:
        texts = {}
        for style in ("new", "old"):
            try:
                texts[style] = device.generate(style, {})
            except Failure as e:
                results[style] = str(e)
        styles = [s for s in ("new", "old") if texts.get(s) is not None]
        for style in ("new", "old"):
            if style not in results and texts[style] is None:
                results[style] = "n/a"
        chosen = device.choices(styles)
        no_default = {line.split()[1] for line in without}
        for style in styles:
            try:
                hex_path, memory = device.assemble(texts[style], workdir, style + "-default")
                device.compare(memory, device.expected({}, memory), "defaults")
                if device.table:
                    device.compare(memory, device.orvex_words({}), "words of the defaults")
                    device.import_hex(hex_path, style, texts[style], {}, no_default)
                lines = device.generate(style, chosen)
                hex_path, memory = device.assemble(lines, workdir, style + "-chosen")
                device.compare(memory, device.expected(chosen, memory), "chosen options")
                if device.table:
                    device.compare(memory, device.orvex_words(chosen), "words of the choices")
                    WORDS_CHECKED.add(name)
                    device.import_hex(hex_path, style, lines, chosen, no_default)
                results[style] = None
            except Failure as e:
                results[style] = str(e)
        # CONFIG lines assemble only for devices gpasm has words for (see the known failures).
        results["c"] = (check_c(device, workdir, chosen) if "new" in styles and device.table
                        else "n/a")
    if device.table and styles and all(results[s] is None for s in styles):
        IMPORTED.add(name)
    return name, results, wrong, without


def check_c(device, workdir, chosen):
    """None when the C text of the defaults and of the choices assembles, as CONFIG lines, into
    the words the new style gives, and imports back into itself; otherwise why not."""
    try:
        for tag, choice in (("c-default", {}), ("c-chosen", chosen)):
            lines = device.generate("c", choice)
            if lines is None:
                raise Failure("no #pragma config lines")
            _, memory = device.assemble(lines, workdir, tag)
            device.compare(memory, device.expected(choice, memory), tag)
            device.import_c(lines, workdir, tag)
        return None
    except Failure as e:
        return str(e)


def read_list(path, fields):
    """The first `fields` words of each line, without comments."""
    entries = set()
    if path:
        with open(path) as f:
            for line in f:
                words = line.split("#", 1)[0].split()
                if len(words) >= fields:
                    entries.add(tuple(words[:fields]))
    return entries


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--headers", default="/usr/share/gputils/header")
    parser.add_argument("--gpasm", default="gpasm")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--known-failures", help="file of 'DEVICE STYLE reason' lines")
    parser.add_argument("--no-default", help="file of 'DEVICE SETTING reason' lines: the settings "
                        "expected to carry no chip-default mark")
    parser.add_argument("--marks-only", action="store_true",
                        help="only count the chip-default marks; generate and assemble nothing")
    parser.add_argument("devices", nargs="*", help="only these devices")
    args = parser.parse_args()

    with open(os.path.join(args.data, "PIC", "DEVICES.txt"), encoding="latin-1") as f:
        names = [l[3:] for l in f.read().splitlines() if l.startswith("PIC")]
    if args.devices:
        names = [n for n in names if n in args.devices]
    listing = subprocess.run([args.gpasm, "-s"], capture_output=True, text=True, check=True)
    tables = read_tables(listing.stdout)

    if args.marks_only:
        wrong, without, settings, devices = [], [], 0, set()
        for name in names:
            if name in tables:
                device = Device(name, args, tables[name])
                w, n = device.marks()
                wrong += w
                without += n
                settings += len(device.settings)
                devices.update(name for _ in w)
        print("\n".join(wrong))
        print("%d wrong chip-default marks of %d settings, in %d of %d devices gpasm knows; "
              "%d settings without a default"
              % (len(wrong), settings, len(devices), sum(n in tables for n in names),
                 len(without)))
        return 1 if wrong else 0

    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = list(pool.map(lambda n: check_device(n, args, tables), names))

    known = read_list(args.known_failures, 2)
    expected_without = {e for e in read_list(args.no_default, 2) if e[0] in names}
    passed = {"new": 0, "old": 0, "c": 0}
    absent = {"new": 0, "old": 0, "c": 0}
    unexpected = []
    wrong_marks, without = [], []
    for name, result, wrong, none in results:
        wrong_marks += wrong
        without += none
        for style in ("new", "old", "c"):
            reason = result[style]
            if reason == "n/a":
                absent[style] += 1
                continue
            if reason is None:
                passed[style] += 1
                if (name, style) in known:
                    print("%s %s: passes, but is listed as a known failure" % (name, style))
                    unexpected.append((name, style))
                continue
            mark = "known" if (name, style) in known else "FAIL"
            print("%s %s %s: %s" % (mark, name, style, reason))
            if mark == "FAIL":
                unexpected.append((name, style))
    for line in wrong_marks:
        print("FAIL mark " + line)
    found_without = {tuple(line.split()[:2]) for line in without}
    for line in without:
        if tuple(line.split()[:2]) not in expected_without:
            print("FAIL no default, and not listed: " + line)
    for entry in sorted(expected_without - found_without):
        print("FAIL listed without a default, but has one or is gone: %s %s" % entry)
    total = len(results)
    print("%d devices checked; new style: %d pass, %d without; old style: %d pass, %d without; "
          "C: %d pass, %d without; %d wrong chip-default marks; %d settings without a default "
          "(%d listed)"
          % (total, passed["new"], absent["new"], passed["old"], absent["old"], passed["c"],
             absent["c"], len(wrong_marks), len(without), len(expected_without)))
    print("%d devices: the words Orvex computes equal gpasm's" % len(WORDS_CHECKED))
    print("%d devices: importing gpasm's hex gives back the choices in every style" % len(IMPORTED))
    ok = (not unexpected and total and not wrong_marks and found_without == expected_without)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
