"""Level records of random content for the benchmarks, as the editor writes them."""


def record_body(rng):
    """The lines of a record after its name line: twelve tank lines, three base lines and the
    terrain line (no line end after it, as a record's last line has none), all drawn from rng."""
    tanks = []
    for i in range(12):
        tanks.append("0 0 0 %d %d %d %d %d" % (rng.randrange(4), 5 if i < 2 else 3, 2 + rng.randrange(37),
                                               1 + rng.randrange(73), rng.randrange(2)))
    bases = ["%d %d %d" % (rng.randrange(40), rng.randrange(75), rng.randrange(2)) for _ in range(3)]
    kinds = "0001245"
    terrain = "".join(" " + kinds[(r // 4 * 7 + c // 9 + rng.randrange(2)) % 7] for r in range(40) for c in range(75))
    return ("\r\n" + "".join(t + "\r\n" for t in tanks) + "".join(b + "\r\n" for b in bases) + terrain).encode()


def record(name, rng):
    """A whole record named `name` (ASCII), with its leading line end."""
    return ("\r\n" + name).encode() + record_body(rng)
