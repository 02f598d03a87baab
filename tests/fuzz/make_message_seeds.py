#!/usr/bin/env python3
"""Makes the seeds of the message stream's fuzz target.

usage: make_message_seeds.py

A seed is a settings byte, then message entries separated by NUL bytes:
Shift-JIS texts and control sequences (0x5C, a code, int4 text integers
and strings), as message statements queue them.
"""
import os


def sjis(text):
    return text.encode("cp932")


def int4(value):
    m = abs(value)
    return bytes([m % 255 + 1, (m // 255) % 255 + 1, (m // 65025) % 255 + 1,
                  m // 16581375 + (128 if value < 0 else 1)])


def control(code, *parts):
    return b"\x5c" + bytes([code]) + b"".join(parts)


SEEDS = {
    "page_with_name": [b"\x00", control(18), sjis("美咲「こんにちは、今日はいい天気ですね。」"), control(15),
                       sjis("続きの文章。"), control(17)],
    "controls": [b"\x07" + control(27, int4(16), int4(20), int4(8), int4(4)),
                 control(28, int4(0xFFFFFF), int4(-1)), control(19, b"voice01.WAV"),
                 control(20, int4(1), b"se01.WAV"), control(21), control(22), control(23, int4(100)),
                 control(26, b"face01"), control(26), control(29), control(16), b"abc\\"],
    "broken": [b"\x31\x82", b"ab\x82", b"\x5c", control(27, b"\x02"), control(20, b"\x02"), b"~", b"~\x82",
               b"a" * 300],
    "antialias": [b"\x01" + sjis("「（括弧）」！あ？い"), control(18),
                  sjis("あ" * 24)],
}

if __name__ == "__main__":
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds", "message_stream_fuzz")
    os.makedirs(folder, exist_ok=True)
    for name, entries in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(b"\x00".join(entries))
