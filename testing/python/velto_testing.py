"""Helpers for the Python-level tests of the scripting modules.

The tests run under /usr/bin/python3 with one family's lib folder on
PYTHONPATH (see velto_add_pytest in cmake/VeltoPython.cmake); VELTO_FAMILY
names that family ("later" or "1999") for per-family expectations.
"""
import contextlib
import ctypes
import os
import re
import shutil
import sys
import tempfile
import unittest

FAMILY = os.environ.get("VELTO_FAMILY", "later")


class ScratchTestCase(unittest.TestCase):
    """Runs each test in a fresh scratch directory of its own."""

    def setUp(self):
        super().setUp()
        previous = os.getcwd()
        self.scratch = tempfile.mkdtemp(prefix="velto-pytest-")
        os.chdir(self.scratch)

        def leave():
            os.chdir(previous)
            shutil.rmtree(self.scratch, ignore_errors=True)

        self.addCleanup(leave)


@contextlib.contextmanager
def started_by_host(module):
    """Starts an imported module again as a host that runs the interpreter
    does (its init<Name> through ctypes) and yields the module that start
    entered in sys.modules; the imported module is put back afterwards."""
    name = module.__name__
    library = ctypes.PyDLL(module.__file__)
    saved = sys.modules.pop(name)
    try:
        start = getattr(library, "init" + name)
        start.restype = None
        start()
        yield sys.modules[name]
    finally:
        sys.modules[name] = saved


def loaded_libraries():
    """The shared objects mapped into this process, by the names they are
    linked with: libVkitc_d.so for the file libVkitc_d.so.1.0.0."""
    with open("/proc/self/maps") as maps:
        return {re.sub(r"\.so(\.[0-9]+)*$", ".so", os.path.basename(line.split()[-1]))
                for line in maps if ".so" in line}


def main():
    unittest.main(verbosity=2)
