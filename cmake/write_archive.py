"""Writes a folder into a .tar.gz or a .zip that is the same bytes every time.

    python3 cmake/write_archive.py FOLDER ARCHIVE

The archive holds FOLDER itself (by its own name) and everything under it,
members in the order of their names, every time the one SOURCE_DATE_EPOCH
gives (seconds since 1970; the time of the newest file when it is unset),
owned by user and group 0 with no names, with the mode rwxr-xr-x for
folders and programs and rw-r--r-- for the other files. The gzip header
holds no time and no file name. The kind of archive follows the name
ARCHIVE ends in: .tar.gz or .zip.
"""

import gzip
import io
import os
import sys
import tarfile
import time
import zipfile


def members(folder):
    """(name in the archive, path) of FOLDER and everything under it, in
    the order of the names; a folder's name ends in "/"."""
    top = os.path.basename(os.path.normpath(folder))
    found = [(top + "/", folder)]
    for parent, folders, files in os.walk(folder):
        relative = os.path.relpath(parent, folder)
        prefix = top + "/" if relative == "." else top + "/" + relative.replace(os.sep, "/") + "/"
        for name in folders:
            found.append((prefix + name + "/", os.path.join(parent, name)))
        for name in files:
            found.append((prefix + name, os.path.join(parent, name)))
    for name, path in found:
        if os.path.islink(path) or not (os.path.isdir(path) or os.path.isfile(path)):
            sys.exit("%s: not a plain file or folder" % path)
    return sorted(found)


def mode_of(path):
    if os.path.isdir(path) or os.stat(path).st_mode & 0o111:
        return 0o755
    return 0o644


def archive_time(found):
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch is not None:
        if not epoch.isdigit():
            sys.exit("SOURCE_DATE_EPOCH is %r, not a number of seconds" % epoch)
        return int(epoch)
    return max(int(os.stat(path).st_mtime) for _, path in found)


def read(path):
    with open(path, "rb") as source:
        return source.read()


def write_tar_gz(found, when, archive):
    data = io.BytesIO()
    with tarfile.open(fileobj=data, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        for name, path in found:
            info = tarfile.TarInfo(name.rstrip("/"))
            info.mtime = when
            info.mode = mode_of(path)
            info.uid = info.gid = 0
            info.uname = info.gname = ""
            if name.endswith("/"):
                info.type = tarfile.DIRTYPE
                tar.addfile(info)
            else:
                content = read(path)
                info.size = len(content)
                tar.addfile(info, io.BytesIO(content))
    with open(archive, "wb") as output:
        with gzip.GzipFile(filename="", mode="wb", fileobj=output, compresslevel=9, mtime=0) as compressed:
            compressed.write(data.getvalue())


def write_zip(found, when, archive):
    # A zip holds local times with two seconds' steps, from 1980 on.
    stamp = time.gmtime(max(when, 315532800))
    date_time = stamp[:5] + (stamp.tm_sec - stamp.tm_sec % 2,)
    with zipfile.ZipFile(archive, "w") as output:
        for name, path in found:
            info = zipfile.ZipInfo(name, date_time)
            info.create_system = 3  # the modes are Unix ones
            if name.endswith("/"):
                info.external_attr = (0o40000 | mode_of(path)) << 16 | 0x10
                output.writestr(info, b"")
            else:
                info.external_attr = (0o100000 | mode_of(path)) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                output.writestr(info, read(path), compresslevel=9)


def main(arguments):
    if len(arguments) != 2:
        sys.exit(__doc__.strip().splitlines()[2].strip())
    folder, archive = arguments
    if not os.path.isdir(folder):
        sys.exit("%s: no such folder" % folder)
    found = members(folder)
    when = archive_time(found)
    if archive.endswith(".tar.gz"):
        write_tar_gz(found, when, archive)
    elif archive.endswith(".zip"):
        write_zip(found, when, archive)
    else:
        sys.exit("%s: neither .tar.gz nor .zip" % archive)


if __name__ == "__main__":
    main(sys.argv[1:])
