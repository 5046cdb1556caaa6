"""Reads the call log of the WebView2 runtime test double: one event per line,
tab-separated key=value fields with escaped values (see double_log.hpp)."""

_ESCAPES = {b"\\": b"\\", b"t": b"\t", b"n": b"\n", b"r": b"\r"}


def unescape(value):
    out, i = bytearray(), 0
    raw = value.encode("utf-8")
    while i < len(raw):
        if raw[i:i + 1] == b"\\":
            code = raw[i + 1:i + 2]
            if code == b"x":
                out.append(int(raw[i + 2:i + 4], 16))
                i += 4
                continue
            out += _ESCAPES[code]
            i += 2
        else:
            out.append(raw[i])
            i += 1
    return bytes(out)


def read_log(path):
    """[(event, {key: bytes or None})] in the order the double wrote them."""
    events = []
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            name, *fields = line.split("\t")
            record = {}
            for field in fields:
                key, eq, value = field.partition("=")
                record[key] = unescape(value) if eq else None
            events.append((name, record))
    return events


# Calls that the runtime refuses: any call on a controller, its web view or
# their objects after the controller's Close, and a remove_* with a token that
# was never handed out or was already removed, and a notification report the
# host had no business making (not taken, not shown yet, or already ended).
MISUSE = ("call_after_close", "bad_remove", "bad_report")


def misuse(log):
    """The records of calls the runtime would have refused; a sound host makes none."""
    return [(event, record) for event, record in log if event in MISUSE]


def registrations_left(log):
    """(event, generation) of every handler added and not removed exactly as often."""
    count = {}
    for event, record in log:
        if event in ("add_handler", "remove_handler"):
            key = (record["event"].decode(), record["generation"].decode())
            count[key] = count.get(key, 0) + (1 if event == "add_handler" else -1)
    return sorted(key for key, left in count.items() if left)
