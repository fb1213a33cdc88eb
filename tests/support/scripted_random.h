#pragma once

// Test doubles for the seams of the drill, shared by the tests, the fuzz
// targets and the benchmarks: a random source that plays back a script
// (here) and a practice view over plain strings (memory_view.h). They are
// standard C++ only, so the Windows build of the tests links them too.

#include "random.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace jiajian {

// A scripted sequence: hands out the given values in order and counts the
// reseeds. Running past the end is a fault of the test and throws
// std::out_of_range.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<float> values) : m_values(std::move(values)) {}
    void Reseed() override { ++m_reseeds; }
    float Next() override;

    std::size_t reseeds() const { return m_reseeds; }
    std::size_t used() const { return m_next; }

private:
    std::vector<float> m_values;
    std::size_t m_next = 0;
    std::size_t m_reseeds = 0;
};

}  // namespace jiajian
