#include "random.h"

#include <chrono>

namespace jiajian {
namespace {

std::uint64_t SplitMix64(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

}  // namespace

std::uint64_t ClockRandom::SystemNanoseconds() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
}

ClockRandom::ClockRandom(Clock clock) : m_clock(std::move(clock)) { Reseed(); }

void ClockRandom::Reseed() {
    ++m_reseeds;
    m_engine.seed(SplitMix64(m_clock() ^ SplitMix64(m_reseeds)));
}

float ClockRandom::Next() {
    // 24 bits fill a single's mantissa exactly, so every value is k / 2^24
    // with 0 <= k < 2^24: at least 0 and below 1.
    const auto top = static_cast<std::uint32_t>(m_engine() >> 40);
    return static_cast<float>(top) * 0x1p-24f;
}

}  // namespace jiajian
