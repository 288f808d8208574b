"""Finds a python3 that can import PyQGIS, for the QGIS checks here.

The first python3 on PATH may be a separate installation without the distribution's packages,
where python3-qgis lives; the distribution's interpreter is then further down PATH.
"""

import os
import subprocess
import sys

# Set once a script has been started again under another interpreter: it is not tried twice.
REEXEC_MARK = "VELMORA_QGIS_REEXEC"


def can_import_qgis(python):
    """Whether python, a path to an interpreter, can import qgis.core (offscreen, no display)."""
    try:
        probe = subprocess.run([python, "-c", "import qgis.core"], capture_output=True, timeout=60,
                               env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    except (OSError, subprocess.TimeoutExpired):
        return False
    return probe.returncode == 0


def python_with_qgis(other_than=None):
    """The first python3 on PATH that can import PyQGIS, or None; other_than (an interpreter
    already known not to) is not tried again."""
    seen = {os.path.realpath(other_than)} if other_than else set()
    for folder in os.get_exec_path():
        candidate = os.path.join(folder, "python3")
        real = os.path.realpath(candidate)
        if real in seen or not os.access(candidate, os.X_OK):
            continue
        seen.add(real)
        if can_import_qgis(candidate):
            return candidate
    return None


def no_qgis():
    sys.exit("error: PyQGIS cannot be imported by any python3 on PATH; install python3-qgis")


def run_under_qgis(script, on_missing=no_qgis):
    """Returns when qgis.core imports in this interpreter. Otherwise starts script again, with the
    same arguments, under the first python3 on PATH that can import it; with none, calls
    on_missing(), which exits."""
    try:
        import qgis.core  # noqa: F401
        os.environ.pop(REEXEC_MARK, None)   # the scripts this one starts try for themselves
        return
    except ImportError:
        pass
    other = None if os.environ.get(REEXEC_MARK) else python_with_qgis(other_than=sys.executable)
    if not other:
        on_missing()
        sys.exit(2)
    os.environ[REEXEC_MARK] = "1"
    os.execv(other, [other, os.path.abspath(script)] + sys.argv[1:])
