#!/usr/bin/env python3
"""Writes the seeds of script_file_fuzz: small compiled script files in the
engine's encoding (codes big-endian, literals as base-255 digits plus one,
zig-zag signed). Run from this folder."""
import struct


def lit(n):
    v = n * 2 if n >= 0 else -n * 2 - 1
    out = b''
    for _ in range(4):
        out += bytes([v % 255 + 1])
        v //= 255
    return out


def code(c):
    return struct.pack('>H', c)


def text(s):
    return s.encode() + b'\0'


def num(n):
    return code(0x0110) + lit(n)


def value(n):
    return code(0x0101) + num(n) + code(0x0102)


def assign(name, n):
    return code(0x0101) + code(0x0120) + text(name) + num(n) + code(0x0210) + code(0x0102)


def script(functions):
    """functions: list of (name, code bytes); returns the file bytes."""
    table, body = b'', b''
    for name, fcode in functions:
        table += name.encode().ljust(32, b'\0') + struct.pack('<i', len(body))
        body += fcode
    return struct.pack('<i', len(functions)) + table + body


call = script([
    ('$main', code(0x0410) + text('$twice') + code(0x01F0) + value(21) + code(0x01F1)
     + code(0x0101) + code(0x0120) + text('r') + code(0x0130) + text('') + code(0x1012)
     + value(3) + value(4) + code(0x0210) + code(0x0102) + code(0x0420)),
    ('$twice', code(0x01E0) + lit(0) + text('_a') + code(0x0101) + code(0x0120) + text('_a')
     + num(2) + code(0x01C0) + code(0x0102) + code(0x0420)),
])
switch_body = value(2) + code(0x04E0) + lit(7) + code(0x04E1) + lit(2) + lit(32) + assign('x', 1) \
    + code(0x04E3) + code(0x0420)
loop = assign('i', 0) + code(0x0101) + code(0x0120) + text('i') + code(0x0240) + code(0x0102) + code(0x04FF) + lit(14)

open('seeds/script_file_fuzz/call.hgo', 'wb').write(call)
open('seeds/script_file_fuzz/switch.hgo', 'wb').write(script([('$main', switch_body)]))
open('seeds/script_file_fuzz/endless_loop.hgo', 'wb').write(script([('$main', loop)]))
