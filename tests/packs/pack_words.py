#!/usr/bin/env python3
"""Computes a pack device file's configuration words on its own, as a second opinion on Orvex's
reader: for each word its address and default value, and for every option the word's value when
only that option is chosen.

    pack_words.py FILE.PIC...

prints, per file, "FILE <path>", then "WORD <address> <default>" and
"OPTION <setting> <option> <address> <value>" lines (numbers in hex)."""
import re
import sys
import xml.etree.ElementTree as ET

EDC = '{http://crownking/edc}'
CONDITION = re.compile(r'\(\s*field\s*&\s*(\w+)\s*\)\s*==\s*(\w+)')


def number(text):
    return int(text, 0)


def hidden(element):
    return any(element.get(EDC + key, '').lower() == 'true'
               for key in ('ishidden', 'isidehidden', 'islanghidden'))


def config_sectors(path):
    """The configuration sectors, parsed up to the end of the program space only."""
    sectors = []
    for event, element in ET.iterparse(path, events=('end',)):
        tag = element.tag.replace(EDC, '')
        if tag == 'ConfigFuseSector':
            sectors.append(element)
        elif tag == 'ProgramSpace':
            break
    return sectors


def words(path):
    out = []
    for sector in config_sectors(path):
        address = number(sector.get(EDC + 'beginaddr', '0'))
        for child in sector:
            tag = child.tag.replace(EDC, '')
            if tag == 'AdjustPoint':
                address = number(child.get(EDC + '_addr', hex(address))) + number(child.get(EDC + 'offset'))
                continue
            if tag != 'DCRDef':
                continue
            if child.get(EDC + '_addr') is not None:
                address = number(child.get(EDC + '_addr'))
            width = number(child.get(EDC + 'nzwidth'))
            default = number(child.get(EDC + 'default', child.get(EDC + 'factorydefault', hex((1 << width) - 1))))
            default &= (1 << width) - 1
            out.append('WORD %x %x' % (address, default))
            mode = child.find(EDC + 'DCRModeList/' + EDC + 'DCRMode')
            bit = 0
            for item in (mode if mode is not None else []):
                tag = item.tag.replace(EDC, '')
                if tag == 'AdjustPoint':
                    bit += number(item.get(EDC + 'offset'))
                    continue
                if tag != 'DCRFieldDef':
                    continue
                position = bit
                bit += number(item.get(EDC + 'nzwidth'))
                if hidden(item):
                    continue
                field_mask = number(item.get(EDC + 'mask')) << position
                seen = set()
                for option in item.findall(EDC + 'DCRFieldSemantic'):
                    name = option.get(EDC + 'cname')
                    if not name or hidden(option) or name.upper() in seen:
                        continue
                    seen.add(name.upper())
                    value = number(CONDITION.search(option.get(EDC + 'when')).group(2)) << position
                    out.append('OPTION %s %s %x %x' % (item.get(EDC + 'cname'), name, address,
                                                        (default & ~field_mask) | value))
            address += 1
    return out


if __name__ == '__main__':
    for path in sys.argv[1:]:
        print('FILE ' + path)
        for line in words(path):
            print(line)
