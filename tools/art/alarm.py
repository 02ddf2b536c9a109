#!/usr/bin/env python3
"""Writes resources/sounds/alarm.wav, the countdown timer's alarm: three
short rising beeps, 0.6 s in all, 22050 Hz, 16-bit mono PCM, with soft
edges so that no beep clicks.

Run: /usr/bin/python3 tools/art/alarm.py [output folder]
"""

import math
import struct
import sys
import wave
from pathlib import Path

RATE = 22050
BEEP = 0.14
GAP = 0.06
TONES = (880.0, 1108.7, 1318.5)
EDGE = 0.01
VOLUME = 0.45


def samples():
    out = []
    for tone in TONES:
        count = int(BEEP * RATE)
        for i in range(count):
            t = i / RATE
            fade = min(1.0, t / EDGE, (BEEP - t) / EDGE)
            out.append(round(32767 * VOLUME * fade * math.sin(2 * math.pi * tone * t)))
        out.extend([0] * int(GAP * RATE))
    return out


def main():
    root = Path(__file__).resolve().parents[2]
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "resources" / "sounds"
    with wave.open(str(folder / "alarm.wav"), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", s) for s in samples()))


if __name__ == "__main__":
    main()
