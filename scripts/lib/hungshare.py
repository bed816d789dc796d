#!/usr/bin/python3
"""A read-only FUSE file system that serves the files of a folder, and whose reads hang, as on a
share that stopped answering, while a file named .hang stands in that folder: a read waits until
the file is removed or HANG_SECONDS pass, then answers. Many requests at a time, so a read that
waits holds up no other.

Usage: hungshare.py FOLDER MOUNTPOINT HANG_SECONDS   (in the foreground)
"""
import os
import sys
import time

from readonlyshare import ReadOnlyShare, serve


class HungShare(ReadOnlyShare):
    def __init__(self, root, hang_seconds, *args, **kwargs):
        super().__init__(root, *args, **kwargs)
        self.hang_seconds = hang_seconds

    def read(self, path, size, offset):
        until = time.monotonic() + self.hang_seconds
        while os.path.exists(os.path.join(self.root, ".hang")) and time.monotonic() < until:
            time.sleep(0.05)
        return super().read(path, size, offset)


def main():
    root, mountpoint, hang_seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    share = HungShare(os.path.abspath(root), hang_seconds, dash_s_do="setsingle")
    # Every read and every look at a size reaches the server: no cache answers for it.
    serve(share, "hungshare", mountpoint, multithreaded=True,
          options="ro,direct_io,attr_timeout=0,entry_timeout=0")


if __name__ == "__main__":
    main()
