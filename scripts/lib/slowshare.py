#!/usr/bin/python3
"""A read-only FUSE file system that serves the files of a folder at a set rate, as a slow share
would: every read request waits as long as its bytes take at that rate. One request at a time,
so the rate holds for the whole mount. With FLUSH_SECONDS, every close waits that long in its
flush, as a close on a share that stopped answering does.

Usage: slowshare.py FOLDER MOUNTPOINT BYTES_PER_SECOND [FLUSH_SECONDS]   (in the foreground)
"""
import errno
import os
import sys
import time

import fuse

fuse.fuse_python_api = (0, 2)


class SlowShare(fuse.Fuse):
    def __init__(self, root, rate, flush_seconds, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.root = root
        self.rate = rate
        self.flush_seconds = flush_seconds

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
            data = f.read(size)
        time.sleep(len(data) / self.rate)
        return data

    def flush(self, path):
        time.sleep(self.flush_seconds)
        return 0


def main():
    root, mountpoint, rate = sys.argv[1], sys.argv[2], float(sys.argv[3])
    flush_seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 0.0
    server = SlowShare(os.path.abspath(root), rate, flush_seconds, dash_s_do="setsingle")
    server.multithreaded = False
    server.parse(["slowshare", mountpoint, "-f", "-o", "ro"], errex=1)
    server.main()


if __name__ == "__main__":
    main()
