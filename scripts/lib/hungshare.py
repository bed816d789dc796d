#!/usr/bin/python3
"""A read-only FUSE file system that serves the files of a folder, and whose reads hang, as on a
share that stopped answering, while a file named .hang stands in that folder: a read waits until
the file is removed or HANG_SECONDS pass, then answers. Many requests at a time, so a read that
waits holds up no other.

Usage: hungshare.py FOLDER MOUNTPOINT HANG_SECONDS   (in the foreground)
"""
import errno
import os
import sys
import time

import fuse

fuse.fuse_python_api = (0, 2)


class HungShare(fuse.Fuse):
    def __init__(self, root, hang_seconds, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.root = root
        self.hang_seconds = hang_seconds

    def _path(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def getattr(self, path):
        try:
            return os.lstat(self._path(path))
        except OSError as e:
            return -e.errno

    def readdir(self, path, offset):
        for name in [".", ".."] + os.listdir(self._path(path)):
            yield fuse.Direntry(name)

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            return -errno.EROFS
        return 0

    def read(self, path, size, offset):
        until = time.monotonic() + self.hang_seconds
        while os.path.exists(os.path.join(self.root, ".hang")) and time.monotonic() < until:
            time.sleep(0.05)
        with open(self._path(path), "rb") as f:
            f.seek(offset)
            return f.read(size)


def main():
    root, mountpoint, hang_seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    server = HungShare(os.path.abspath(root), hang_seconds, dash_s_do="setsingle")
    server.multithreaded = True
    # Every read and every look at a size reaches the server: no cache answers for it.
    server.parse(
        ["hungshare", mountpoint, "-f", "-o", "ro,direct_io,attr_timeout=0,entry_timeout=0"], errex=1
    )
    server.main()


if __name__ == "__main__":
    main()
