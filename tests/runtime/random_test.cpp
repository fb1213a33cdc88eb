#include "random.h"
#include "scripted_random.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace jiajian {
namespace {

TEST(ClockRandom, ValuesLieInTheUnitInterval) {
    ClockRandom random;
    float lowest = 1.0f, highest = 0.0f;
    for (int k = 0; k < 200000; ++k) {
        if (k % 7 == 0) random.Reseed();
        const float v = random.Next();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // The whole interval is reached, not a corner of it.
    EXPECT_LT(lowest, 0.001f);
    EXPECT_GT(highest, 0.999f);
}

TEST(ClockRandom, ReseedsWithinOneClockTickStartDifferentSequences) {
    ClockRandom random([] { return std::uint64_t{42}; });
    std::set<float> firsts;
    for (int k = 0; k < 1000; ++k) {
        random.Reseed();
        firsts.insert(random.Next());
    }
    // 1000 draws from 2^24 values collide rarely; a counter that did not enter
    // the seed would give a single value.
    EXPECT_GT(firsts.size(), 990u);
}

TEST(ClockRandom, SameClockAndCountRepeatTheSequence) {
    ClockRandom first([] { return std::uint64_t{7}; });
    ClockRandom second([] { return std::uint64_t{7}; });
    for (int k = 0; k < 10; ++k) EXPECT_EQ(first.Next(), second.Next());
}

TEST(ScriptedRandom, HandsOutItsValuesInOrderThenThrows) {
    ScriptedRandom random({0.25f, 0.75f});
    random.Reseed();
    EXPECT_EQ(random.Next(), 0.25f);
    EXPECT_EQ(random.Next(), 0.75f);
    EXPECT_EQ(random.reseeds(), 1u);
    EXPECT_THROW(random.Next(), std::out_of_range);
}

}  // namespace
}  // namespace jiajian
