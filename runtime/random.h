#pragma once

#include <cstdint>
#include <functional>
#include <random>

namespace jiajian {

// The random sequence the drill draws its problems from. It is a parameter of
// every operation that draws, never a global, so tests can script it.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Starts the sequence afresh from the clock.
    virtual void Reseed() = 0;
    // The next value of the sequence: at least 0 and below 1.
    virtual float Next() = 0;
};

// The program's own source: a 64-bit linear congruential engine from <random>
// whose high 24 bits make each value, reseeded from a nanosecond clock mixed
// with a count of reseeds through SplitMix64, so two reseeds within one tick
// of the clock still start different sequences.
class ClockRandom final : public RandomSource {
public:
    using Clock = std::function<std::uint64_t()>;
    // The system clock in nanoseconds.
    static std::uint64_t SystemNanoseconds();

    explicit ClockRandom(Clock clock = &SystemNanoseconds);
    void Reseed() override;
    float Next() override;

private:
    // Knuth's MMIX constants; the low bits of such an engine are weak, so
    // only the top 24 bits are used.
    using Engine = std::linear_congruential_engine<std::uint64_t, 6364136223846793005ULL,
                                                   1442695040888963407ULL, 0>;
    Clock m_clock;
    std::uint64_t m_reseeds = 0;
    Engine m_engine;
};

}  // namespace jiajian
