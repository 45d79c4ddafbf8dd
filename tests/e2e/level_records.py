"""Level records as the editor writes them into a level file, for the end-to-end tests' files.

A record: CR LF, the name, then the twelve tank lines, the three base lines and the 3000 terrain
codes, each after a blank, with no line end after them (the next record's CR LF starts it).
The end-to-end scripts import it; lib.sh puts this folder on PYTHONPATH.
"""

NO_TANK = "0 0 0 0 0 0 0 0"
NO_BASE = "0 0 0"


def rec(name, tanks=None, bases=None, terrain=None):
    """The record of level `name` (bytes, GBK as stored): tank and base lines as text, terrain
    codes row by row; all empty where not given."""
    tanks = tanks or [NO_TANK] * 12
    bases = bases or [NO_BASE] * 3
    terrain = terrain if terrain is not None else [0] * 3000
    return (b"\r\n" + name + b"\r\n" + b"".join(t.encode() + b"\r\n" for t in tanks)
            + b"".join(b.encode() + b"\r\n" for b in bases) + "".join(" %d" % v for v in terrain).encode())


def tank(row, col, life, dir=0):
    """A live tank's line: three spares, the facing, the lives, the centre's row and column."""
    return "0 0 0 %d %d %d %d 1" % (dir, life, row, col)
