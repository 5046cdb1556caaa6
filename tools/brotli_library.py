"""Loads one of the installed libbrotli libraries for the build-time generators."""

import ctypes
import ctypes.util
import sys


def load(stem, program):
    """Returns the ctypes library libbrotli<stem>, or ends `program` with a hint."""
    names = [f"libbrotli{stem}.so.1"]
    found = ctypes.util.find_library(f"brotli{stem}")
    if found:
        names.append(found)
    for name in names:
        try:
            return ctypes.CDLL(name)
        except OSError:
            continue
    sys.exit(f"{program}: cannot load libbrotli{stem} (install libbrotli1)")
