/*
 * Draws the next scripted float; a throwing draw leaves the position unmoved.
 */
#include "scripted_random.h"

#include <stdexcept>

namespace jiajian {

float ScriptedRandom::Next() {
    if (m_next >= m_values.size()) throw std::out_of_range("scripted random sequence ran out");
    return m_values[m_next++];
}

}  // namespace jiajian
