#!/usr/bin/python3
# Prints each record of an .evtx log as python-evtx (Debian's python3-evtx)
# reads it, one line per record: the fields of a record of the read call,
# separated by tabs, the strings last (tabs and line ends in them written
# as \t, \r and \n).
#
# python-evtx shows a value that an event leaves out as an empty element,
# and times, GUIDs and truth values in its own form: empty strings are
# dropped, times cut to whole seconds and GUIDs written in capitals (on
# both sides of the comparison), truth values written as the event's XML
# has them. Binary values it shows in base64 and arrays of strings as
# <string> elements; the comparison takes that into account.
import base64
import calendar
import datetime
import re
import sys
import xml.etree.ElementTree as ElementTree

from Evtx.Evtx import Evtx

TIME = re.compile(r"^(\d{4}-\d\d-\d\d)[ T](\d\d:\d\d:\d\d)(\.\d+)?Z?$")
GUID = re.compile(r"^\{[0-9a-fA-F-]{36}\}$")


def local(tag):
    return tag.rsplit("}", 1)[-1]


def seconds(text):
    match = TIME.match(text or "")
    if not match:
        return 0xDEADBEEF
    moment = datetime.datetime.strptime(match.group(1) + " " + match.group(2), "%Y-%m-%d %H:%M:%S")
    return calendar.timegm(moment.timetuple())


def normal(text):
    match = TIME.match(text)
    if match:
        return match.group(1) + " " + match.group(2)
    if text in ("True", "False"):
        return text.lower()
    return text.upper() if GUID.match(text) else text


def number(text):
    return int(text) if text and text.isdigit() else 0


def strings_of(event):
    strings, data = [], None
    for part in event:
        if local(part.tag) == "EventData":
            for item in part:
                if local(item.tag) == "Binary":
                    data = base64.b64decode(item.text or "").hex().upper()
                else:
                    strings.append(item.text or "")
        elif local(part.tag) == "UserData":
            strings += [leaf.text or "" for leaf in part.iter() if leaf is not part and len(leaf) == 0]
    strings = [normal(s) for s in strings if s != ""]
    if data:
        strings.append(data)
    return strings


def line(record):
    event = ElementTree.fromstring(record.xml())
    system = {local(e.tag): e for e in next(e for e in event if local(e.tag) == "System")}
    provider = system["Provider"].attrib
    event_id = number(system["EventID"].text) & 0xFFFF | number(system["EventID"].get("Qualifiers")) << 16
    level = number(system["Level"].text)
    created = seconds(system["TimeCreated"].get("SystemTime"))
    written = calendar.timegm(record.timestamp().timetuple())
    # A time written that a record's 32 bits cannot hold is handed out as
    # the creation time (an exported log's newest record has 0).
    if not 0 <= written < 2**32:
        written = created
    user = system["Security"].get("UserID", "") if "Security" in system else ""
    fields = [record.record_num(), created, written, event_id,
              1 if level in (1, 2) else 2 if level == 3 else 4, number(system["Task"].text),
              provider.get("EventSourceName") or provider.get("Name", ""), system["Computer"].text or "", user]
    fields += strings_of(event)
    escape = {"\\": "\\\\", "\t": "\\t", "\r": "\\r", "\n": "\\n"}
    return "\t".join("".join(escape.get(c, c) for c in str(f)) for f in fields)


with Evtx(sys.argv[1]) as log:
    for record in log.records():
        print(line(record))
