#!/usr/bin/python3
"""A read-only FUSE file system over a folder whose reads answer at once but whose closes hang,
as on a share that stopped answering a flush: every flush waits FLUSH_SECONDS. Requests are
served on threads of their own, so reads go on while flushes wait. Each flush appends a line to
COUNT_FILE, when given.

Usage: hungclose.py FOLDER MOUNTPOINT FLUSH_SECONDS [COUNT_FILE]   (in the foreground)
"""
import errno
import os
import sys
import threading
import time

import fuse

fuse.fuse_python_api = (0, 2)


class HungClose(fuse.Fuse):
    def __init__(self, root, flush_seconds, count_file, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.root = root
        self.flush_seconds = flush_seconds
        self.count_file = count_file
        self.lock = threading.Lock()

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
        with open(self._path(path), "rb") as f:
            f.seek(offset)
            return f.read(size)

    def flush(self, path):
        if self.count_file:
            with self.lock, open(self.count_file, "a") as f:
                f.write(path + "\n")
        time.sleep(self.flush_seconds)
        return 0


def main():
    root, mountpoint, flush_seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    count_file = sys.argv[4] if len(sys.argv) > 4 else None
    server = HungClose(os.path.abspath(root), flush_seconds, count_file, dash_s_do="setsingle")
    server.multithreaded = True
    server.parse(["hungclose", mountpoint, "-f", "-o", "ro"], errex=1)
    server.main()


if __name__ == "__main__":
    main()
