#!/usr/bin/python3
"""A read-only FUSE file system that serves the files of a folder at a set rate, as a slow share
would: every read request waits as long as its bytes take at that rate. One request at a time,
so the rate holds for the whole mount. With FLUSH_SECONDS, every close waits that long in its
flush, as a close on a share that stopped answering does.

Usage: slowshare.py FOLDER MOUNTPOINT BYTES_PER_SECOND [FLUSH_SECONDS]   (in the foreground)
"""
import os
import sys
import time

from readonlyshare import ReadOnlyShare, serve


class SlowShare(ReadOnlyShare):
    def __init__(self, root, rate, flush_seconds, *args, **kwargs):
        super().__init__(root, *args, **kwargs)
        self.rate = rate
        self.flush_seconds = flush_seconds

    def read(self, path, size, offset):
        data = super().read(path, size, offset)
        time.sleep(len(data) / self.rate)
        return data

    def flush(self, path):
        time.sleep(self.flush_seconds)
        return 0


def main():
    root, mountpoint, rate = sys.argv[1], sys.argv[2], float(sys.argv[3])
    flush_seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 0.0
    share = SlowShare(os.path.abspath(root), rate, flush_seconds, dash_s_do="setsingle")
    serve(share, "slowshare", mountpoint, multithreaded=False)


if __name__ == "__main__":
    main()
