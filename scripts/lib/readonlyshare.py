"""The read-only FUSE passthrough that the test shares build on: a folder's files served as they
are, each share changing only how a read or a close answers (slowshare.py, hungshare.py,
hungclose.py)."""
import errno
import os

import fuse

fuse.fuse_python_api = (0, 2)


class ReadOnlyShare(fuse.Fuse):
    def __init__(self, root, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.root = root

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


def serve(share, name, mountpoint, multithreaded, options="ro"):
    """Mounts the share and serves it in the foreground until it is unmounted."""
    share.multithreaded = multithreaded
    share.parse([name, mountpoint, "-f", "-o", options], errex=1)
    share.main()
