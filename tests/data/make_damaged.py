#!/usr/bin/env python3
"""Writes damaged.pen: one line style for each way a record can be damaged.

 0  good: one pass 02 05 03 05
 1  offset equal to the file length (wrong offset)
 2  pass record with L = 0
 3  code 25 after Draw 5
 4  terminator 5 instead of 0
 5  Polygon Begin announcing 3 ticks with only 2 behind it, then 02 05 03 05
 6  the same offset as line style 0
 7  two passes: 01 reads, then a pass holding code 25
 8  the file ends inside the codes of a pass (must stay last)
The magic is "PENS" and the file-length field is wrong on purpose.
"""
import os
import struct

good = bytes([1, 0, 0, 5, 2, 5, 3, 5, 0])
zero_len = bytes([1, 0, 0, 0])
bad_code = bytes([1, 0, 0, 5, 2, 5, 25, 1, 0])
bad_term = bytes([1, 0, 0, 3, 2, 5, 5])
bad_group = bytes([1, 0, 0, 18, 1, 16, 3, 4, 2, 17, 2, 4, 2, 17, 2, 4, 2, 2, 5, 3, 5, 0])
second_fails = bytes([2, 0, 0, 2, 1, 0, 2, 25, 0])
truncated = bytes([1, 0, 0, 6, 4, 0x35])

WRONG, SHARED = object(), object()
order = [good, WRONG, zero_len, bad_code, bad_term, bad_group, SHARED, second_fails, truncated]

offsets, body = [], b""
pos = 8 + 2 * len(order)
for rec in order:
    if rec is WRONG or rec is SHARED:
        offsets.append(rec)
        continue
    offsets.append(pos)
    body += rec
    pos += len(rec)
offsets = [pos if o is WRONG else offsets[0] if o is SHARED else o for o in offsets]
data = b"PENS" + struct.pack("<HH", 0x1234, len(order)) + b"".join(struct.pack("<H", o) for o in offsets) + body
assert len(data) == pos
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "damaged.pen"), "wb") as f:
    f.write(data)
