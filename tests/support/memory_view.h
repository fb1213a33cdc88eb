#pragma once

// A practice view over plain strings, starting as the practice window does
// (sign "+", every other text empty), that counts the focus requests it
// gets: the one the page keeps its texts in.

#include "binding.h"

namespace jiajian {

using MemoryView = rules::TextView;

}  // namespace jiajian
