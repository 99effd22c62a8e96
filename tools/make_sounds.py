#!/usr/bin/env python3
"""Synthesises the five alert sounds shipped in sounds/ (16-bit mono PCM WAV, 22050 Hz).

Run from the repository root: python3 tools/make_sounds.py
"""
import math
import struct
import wave
from pathlib import Path

RATE = 22050
OUT = Path(__file__).resolve().parent.parent / "assets" / "appfolder" / "sounds"


def tone(freq_start, freq_end, seconds, volume=0.5, shape="sine"):
    """A tone gliding from one frequency to another, with a short fade at both ends."""
    n = int(RATE * seconds)
    fade = max(1, int(RATE * 0.008))
    phase = 0.0
    samples = []
    for i in range(n):
        f = freq_start + (freq_end - freq_start) * i / n
        phase += 2 * math.pi * f / RATE
        value = math.sin(phase)
        if shape == "square":
            value = 0.6 if value >= 0 else -0.6
        envelope = min(1.0, i / fade, (n - i) / fade)
        samples.append(value * volume * envelope)
    return samples


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def pop():
    # A short low "pop": a fast downward glide with a quick decay.
    s = tone(900, 200, 0.06, 0.7)
    return [v * (1 - i / len(s)) for i, v in enumerate(s)]


def ready():
    return tone(660, 660, 0.09) + silence(0.02) + tone(880, 880, 0.09) + silence(0.02) + tone(1320, 1320, 0.14)


def stop():
    return tone(880, 440, 0.18) + silence(0.03) + tone(440, 330, 0.16)


def alert():
    out = []
    for _ in range(3):
        out += tone(1200, 1200, 0.08, 0.45, "square") + tone(800, 800, 0.08, 0.45, "square")
    return out


def analize():
    out = []
    for f in (523, 659, 784, 1047):
        out += tone(f, f, 0.05, 0.4) + silence(0.01)
    return out


def write(name, samples):
    OUT.mkdir(parents=True, exist_ok=True)
    with wave.open(str(OUT / name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, v)) * 32767)) for v in samples))


if __name__ == "__main__":
    for name, make in (("pop.wav", pop), ("ready.wav", ready), ("stop.wav", stop),
                       ("alert.wav", alert), ("analize.wav", analize)):
        write(name, make())
