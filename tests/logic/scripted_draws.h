#pragma once

// A value of the random sequence that Int(Rnd * 21) turns into n: the middle
// of n's twenty-first of the unit interval.
inline float DrawOf(int n) { return (static_cast<float>(n) + 0.5f) / 21.0f; }
