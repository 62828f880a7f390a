#!/usr/bin/env python3
"""Checks the code signature of a 64-bit Mach-O program, as macOS on Apple
Silicon checks it before it runs one: the signature must be there (the
LC_CODE_SIGNATURE load command), ad hoc (signed by no one, the form a
program built outside Apple's tools carries), and its code directory's hash
of every page of the program, up to the signature, must match the bytes.
A program changed after it was linked (stripped, say) fails here.

    check_code_signature.py PROGRAM

Prints what it found; exits 1 when the signature is missing or does not
match, 2 when PROGRAM is no 64-bit Mach-O program."""

import hashlib
import struct
import sys

MACHO_64_MAGIC = 0xFEEDFACF  # little-endian, as both arm64 and x86-64 write it
LOAD_CODE_SIGNATURE = 0x1D
SUPER_BLOB_MAGIC = 0xFADE0CC0
CODE_DIRECTORY_MAGIC = 0xFADE0C02
CODE_DIRECTORY_SLOT = 0
AD_HOC_FLAG = 0x2
HASHES = {1: "sha1", 2: "sha256"}


def signature_place(program):
    """(offset, size) of the signature in the file, or None without one."""
    magic, _, _, _, command_count, _, _, _ = struct.unpack_from("<IiiIIIII", program, 0)
    if magic != MACHO_64_MAGIC:
        raise ValueError("not a 64-bit Mach-O program")
    offset = 32  # after the header
    for _ in range(command_count):
        command, size = struct.unpack_from("<II", program, offset)
        if command == LOAD_CODE_SIGNATURE:
            return struct.unpack_from("<II", program, offset + 8)
        offset += size
    return None


def check(program):
    """A list of problems; empty when the signature holds."""
    place = signature_place(program)
    if place is None:
        return ["no code signature (no LC_CODE_SIGNATURE load command)"]
    start, size = place
    blob = program[start:start + size]
    magic, _, count = struct.unpack_from(">III", blob, 0)
    if magic != SUPER_BLOB_MAGIC:
        return ["the signature is no signature blob (magic %#x)" % magic]
    directory = None
    for index in range(count):
        slot, offset = struct.unpack_from(">II", blob, 12 + 8 * index)
        if slot == CODE_DIRECTORY_SLOT:
            directory = offset
    if directory is None:
        return ["the signature has no code directory"]
    (magic, _, _, flags, hash_offset, _, _, code_slots, code_limit, hash_size, hash_type, _,
     page_shift) = struct.unpack_from(">IIIIIIIIIBBBB", blob, directory)
    if magic != CODE_DIRECTORY_MAGIC:
        return ["the code directory's magic is %#x" % magic]
    problems = []
    if not flags & AD_HOC_FLAG:
        problems.append("the signature is not ad hoc (flags %#x)" % flags)
    if hash_type not in HASHES:
        return problems + ["unknown hash type %d" % hash_type]
    if code_limit != start:
        problems.append("the pages signed end at %d, the signature begins at %d" % (code_limit, start))
    page = 1 << page_shift
    if code_slots != (code_limit + page - 1) // page:
        problems.append("%d pages signed of %d" % (code_slots, (code_limit + page - 1) // page))
    wrong = 0
    for index in range(code_slots):
        stored = blob[directory + hash_offset + index * hash_size:][:hash_size]
        data = program[index * page:min((index + 1) * page, code_limit)]
        if hashlib.new(HASHES[hash_type], data).digest()[:hash_size] != stored:
            wrong += 1
    if wrong:
        problems.append("%d of %d page hashes do not match the program" % (wrong, code_slots))
    if not problems:
        print("ad-hoc signature: %s of each of %d pages of %d bytes, every one matching"
              % (HASHES[hash_type], code_slots, page))
    return problems


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as file:
        program = file.read()
    try:
        problems = check(program)
    except (ValueError, struct.error) as error:
        print("%s: %s" % (sys.argv[1], error), file=sys.stderr)
        return 2
    for problem in problems:
        print("%s: %s" % (sys.argv[1], problem), file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
