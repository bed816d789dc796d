#!/usr/bin/python3
"""A read-only FUSE file system over a folder whose reads answer at once but whose closes hang,
as on a share that stopped answering a flush: every flush waits FLUSH_SECONDS. Requests are
served on threads of their own, so reads go on while flushes wait. Each flush appends a line to
COUNT_FILE, when given.

Usage: hungclose.py FOLDER MOUNTPOINT FLUSH_SECONDS [COUNT_FILE]   (in the foreground)
"""
import os
import sys
import threading
import time

from readonlyshare import ReadOnlyShare, serve


class HungClose(ReadOnlyShare):
    def __init__(self, root, flush_seconds, count_file, *args, **kwargs):
        super().__init__(root, *args, **kwargs)
        self.flush_seconds = flush_seconds
        self.count_file = count_file
        self.lock = threading.Lock()

    def flush(self, path):
        if self.count_file:
            with self.lock, open(self.count_file, "a") as f:
                f.write(path + "\n")
        time.sleep(self.flush_seconds)
        return 0


def main():
    root, mountpoint, flush_seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    count_file = sys.argv[4] if len(sys.argv) > 4 else None
    share = HungClose(os.path.abspath(root), flush_seconds, count_file, dash_s_do="setsingle")
    serve(share, "hungclose", mountpoint, multithreaded=True)


if __name__ == "__main__":
    main()
