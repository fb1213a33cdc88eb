#!/usr/bin/env python3
"""Writes the hand-made seed inputs of the drill fuzz target to corpus/drill/.

The bytes follow the action encoding in drill.cpp: a start byte, then one byte
per action (its value modulo 10 picks it) and the bytes the action reads.
Run it again after changing that encoding, so the seeds keep their meaning.
"""
import pathlib

FRESH = b"\x00"  # start byte: a run as the program starts it


def draw(n):
    """Three bytes that InputRandom turns into a draw giving n = Int(x * 21)."""
    k = round((n + 0.5) / 21 * 2**24)
    return k.to_bytes(3, "big")


PLUS, MINUS = b"\x00\x00\x00", b"\xff\xff\xff"  # the sign draw: below / above 0.5


def ask(*numbers, sign=PLUS):
    """出题 with draws from the input: pairs of numbers, then the sign."""
    return b"\x00" + b"".join(draw(n) for n in numbers) + sign


ASK_CLOCK = b"\x01" + bytes(range(1, 9))  # 出题 on the clock source, the clock reading these 8 bytes
CHECK = b"\x02"
CHECK_TWICE = b"\x03"


def type_answer(text):
    data = text.encode()
    return b"\x04" + bytes([len(data)]) + data


def right_answer(style, extra=0):
    return b"\x05" + bytes([style, extra])


def late(width, below_edge, k, *numbers, sign=PLUS):
    """A start late in a long run: width 6 (16-bit count) or 7 (32-bit count),
    the count below_edge + 1 short of widening, c1 = count - k for odd k or k
    for even k; then the first problem's draws."""
    return bytes([width, 7 - below_edge, k]) + b"".join(draw(n) for n in numbers) + sign


def later(problems, right, *numbers, sign=PLUS):
    """A start after problems - 1 problems, right of them answered right; then
    the draws of problem number `problems`."""
    return bytes([5]) + (problems - 2).to_bytes(2, "big") + right.to_bytes(2, "big") + b"".join(
        draw(n) for n in numbers) + sign


def sign(index):  # + - ＋ － " +" "- " "" ×
    return b"\x06" + bytes([index])


def edit_number(first, text):
    data = text.encode()
    return bytes([0x8A if first else 0x08, len(data)]) + data  # 0x8A % 10 == 8, high bit: first box


def append_answer(text):
    data = text.encode()
    return b"\x09" + bytes([len(data)]) + data


SEEDS = {
    # 7 + 5: right, checked again (counted once); then 9 - 3 wrong, then right in full width.
    "typical_run": FRESH + ask(7, 5) + type_answer("12") + CHECK + CHECK_TWICE
    + ask(9, 3, sign=MINUS) + type_answer("5") + CHECK + right_answer(2) + CHECK
    + ASK_CLOCK + right_answer(0) + CHECK + ASK_CLOCK + type_answer("？") + CHECK,
    "check_before_any_problem": FRESH + CHECK + type_answer("0") + CHECK + ask(0, 0) + right_answer(0) + CHECK,
    # The pupil edits the boxes: the problem on record is still 8 + 4.
    "edited_boxes": FRESH + ask(8, 4) + sign(1) + edit_number(True, "20") + type_answer("4") + CHECK
    + sign(2) + type_answer("12") + CHECK + sign(0) + edit_number(False, "x") + right_answer(5) + CHECK,
    # 15 + 10 is redrawn; 3, 16 comes out as 16 and 3.
    "redrawn_and_exchanged": FRESH + ask(15, 10, 3, 16, sign=MINUS) + right_answer(7) + CHECK,
    # The largest draws: 20 + 20 is redrawn, then 20 and 0.
    "largest_draws": FRESH + b"\x00" + b"\xff\xff\xff" * 2 + b"\xff\xff\xff" + b"\x00\x00\x00" + MINUS
    + right_answer(8) + CHECK,
    "answers_in_many_writings": FRESH + ask(6, 6) + b"".join(right_answer(s) + CHECK for s in range(16))
    + append_answer("1") + append_answer("2") + CHECK,
    # 29 right of 50 scores 58, which a quotient taken as a double first gets wrong.
    "score_29_of_50": later(50, 29, 2, 5) + right_answer(0) + CHECK + ask(1, 0) + CHECK,
    "all_right_of_7": later(7, 6, 9, 9) + right_answer(1) + CHECK,
    # Late in a long run: the count of problems widens from 16 bits, then from 32 bits.
    "count_widens_past_16_bits": late(6, 0, 3, 1, 1) + right_answer(0) + CHECK + ask(2, 2) + CHECK,
    "count_widens_past_32_bits": late(7, 1, 4, 4, 1) + right_answer(3) + CHECK + ask(2, 2, sign=MINUS)
    + right_answer(0) + CHECK + ask(3, 0) + CHECK,
}

if __name__ == "__main__":
    folder = pathlib.Path(__file__).resolve().parent / "corpus" / "drill"
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in SEEDS.items():
        (folder / name).write_bytes(data)
