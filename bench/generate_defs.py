#!/usr/bin/env python3
"""Writes a DEFS.CON of an exact size, in one of three shapes.

script (the default): one that looks like a modder's. Define lines padded
with spaces and TABs, comment lines, empty lines, quoted items, items after a
comma, CR LF line ends. The file ends on a whole line.

short: nothing but the shortest lines, "a" CR LF, the most items per byte:
the cost of each item, with hardly any bytes to gather or write.

long: define lines of about 10 KB each, the fewest items per byte: the cost
of gathering, copying and writing the bytes themselves.

None of them holds a "// EOF" line, so the converter reads all of it.

Usage: generate_defs.py [--shape script|short|long] SIZE_IN_BYTES OUTPUT_PATH
"""
import random
import sys

NAMES = ["RED", "GREEN", "BLUE", "ORANGE", "GREY", "DOOMTROOPER", "LIZTROOP",
         "PIGCOP", "SHOTGUN", "CHAINGUN", "RPG", "FREEZER", "SHRINKER",
         "ATOMICHEALTH", "FIRSTAID", "STEROIDS", "HOLODUKE", "JETPACK",
         "ACCESSCARD", "BOOTS", "WALLLIGHT", "DOORTILE", "SECTOREFFECTOR"]


def make_pattern(seed: int, lines: int) -> list:
    """One stretch of varied lines, each ending in CR LF."""
    rng = random.Random(seed)
    out = []
    for n in range(lines):
        name = f"{rng.choice(NAMES)}{n % 997}"
        value = rng.randrange(0, 30000)
        kind = rng.randrange(100)
        if kind < 55:
            line = " " * rng.randrange(0, 4) + f"define {name} {value}" + " " * rng.randrange(0, 24)
        elif kind < 65:
            line = "\t" + f"define {name:<20}{value}"
        elif kind < 75:
            line = f"// {name.lower()} sprites start at tile {value}"
        elif kind < 83:
            line = ""
        elif kind < 88:
            line = " " * rng.randrange(0, 3) + f'"define {name} {value}"  '
        elif kind < 93:
            line = f"define {name} {value}, {value + 1}"
        elif kind < 97:
            line = f"definesound {name} {value} 0 0 0"
        else:
            line = f"music {rng.randrange(1, 12)} {name.lower()}.mid"
        out.append(line.encode("ascii") + b"\r\n")
    return out


def write_defs(size: int, path: str) -> None:
    if size < 8:
        raise SystemExit("size must be at least 8 bytes")
    pattern = make_pattern(5, 4000)
    written = 0
    with open(path, "wb", buffering=1 << 20) as out:
        i = 0
        while True:
            line = pattern[i % len(pattern)]
            i += 1
            # Leave room for a closing comment line of at least 4 bytes.
            if written + len(line) > size - 4:
                break
            out.write(line)
            written += len(line)
        rest = size - written
        out.write(b"//" + b"-" * (rest - 4) + b"\r\n")


def write_short_lines(size: int, path: str) -> None:
    """Lines of "a" CR LF; a last line of one or two a's without a line end
    makes up the size."""
    lines, rest = divmod(size, 3)
    with open(path, "wb", buffering=1 << 20) as out:
        chunk = b"a\r\n" * 65536
        while lines >= 65536:
            out.write(chunk)
            lines -= 65536
        out.write(b"a\r\n" * lines + b"a" * rest)


def write_long_lines(size: int, path: str) -> None:
    """Define lines of 10,000 to 10,999 bytes with their CR LF; the last one
    is cut to make up the size."""
    rng = random.Random(7)
    letters = b"ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789 "
    body = bytes(letters[(i * 7 + i // 38) % len(letters)] for i in range(11000))
    written = 0
    n = 0
    with open(path, "wb", buffering=1 << 20) as out:
        while written < size:
            head = f"define LONG{n} ".encode("ascii")
            length = min(10000 + rng.randrange(1000), size - written)
            line = (head + body)[: max(length - 2, 0)] + b"\r\n"
            line = line[:length]
            out.write(line)
            written += len(line)
            n += 1


SHAPES = {"script": write_defs, "short": write_short_lines, "long": write_long_lines}


def main() -> None:
    args = sys.argv[1:]
    shape = "script"
    if len(args) == 4 and args[0] == "--shape" and args[1] in SHAPES:
        shape = args[1]
        args = args[2:]
    if len(args) != 2:
        raise SystemExit(__doc__)
    SHAPES[shape](int(args[0]), args[1])


if __name__ == "__main__":
    main()
