"""Checks that korvidal.exe carries the application manifest the Windows
loader reads (resource type RT_MANIFEST, number 1) and that the manifest
makes the program long-path aware and run with its user's rights.

    python3 tests/windows/check_manifest.py build/windows/src/korvidal.exe

Reads the resource directory of the PE file itself; needs no Wine.
"""

import struct
import sys
import xml.etree.ElementTree as ElementTree

RT_MANIFEST = 24
CREATEPROCESS_MANIFEST_RESOURCE_ID = 1
RESOURCE_TABLE = 2  # the index of the resource table among the data directories
WINDOWS_SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"


class Image:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("not an executable: no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE header")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + (112 if magic == 0x20B else 96)
        self.resources_rva, _ = struct.unpack_from("<II", data, directories + 8 * RESOURCE_TABLE)
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            self.sections.append((rva, max(virtual_size, raw_size), raw_offset))

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError("address %#x is in no section" % rva)

    def entries(self, directory_rva):
        """The (id, rva, is_directory) entries of one resource directory."""
        base = self.offset(self.resources_rva)
        at = base + directory_rva
        named, numbered = struct.unpack_from("<12xHH", self.data, at)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", self.data, at + 16 + 8 * i)
            yield (None if name & 0x80000000 else name), target & 0x7FFFFFFF, bool(target & 0x80000000)

    def resource(self, kind, number):
        """The bytes of resource `number` of type `kind` (its first language)."""
        for kind_id, kind_at, _ in self.entries(0):
            if kind_id != kind:
                continue
            for number_id, number_at, _ in self.entries(kind_at):
                if number_id != number:
                    continue
                for _, data_entry, is_directory in self.entries(number_at):
                    if is_directory:
                        continue
                    rva, size = struct.unpack_from("<II", self.data, self.offset(self.resources_rva) + data_entry)
                    start = self.offset(rva)
                    return self.data[start:start + size]
        return None


def problems(path):
    with open(path, "rb") as f:
        image = Image(f.read())
    if image.resources_rva == 0:
        return ["no resources at all"]
    manifest = image.resource(RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID)
    if manifest is None:
        return ["no manifest resource (type 24, number 1)"]
    root = ElementTree.fromstring(manifest)
    found = []
    long_paths = root.findall(".//%swindowsSettings/%slongPathAware" % (ASM_V3, WINDOWS_SETTINGS_2016))
    if [element.text.strip() for element in long_paths] != ["true"]:
        found.append("longPathAware is not true once in windowsSettings: %r" % manifest)
    levels = root.findall(".//%srequestedExecutionLevel" % ASM_V3)
    if [element.get("level") for element in levels] != ["asInvoker"]:
        found.append("the execution level is not asInvoker")
    return found


def main():
    if len(sys.argv) != 2:
        print("usage: check_manifest.py KORVIDAL_EXE", file=sys.stderr)
        return 2
    found = problems(sys.argv[1])
    for problem in found:
        print("FAIL: %s" % problem)
    if not found:
        print("korvidal.exe carries a long-path-aware manifest, run as its user")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
