#pragma once

// The runtime services the drill is built on. Value is the typeless value that
// the practice state is made of: it widens instead of overflowing and treats
// empty as 0. The conversions read the number at the start of what the pupil
// typed and write numbers the way the windows show them. RandomSource is the
// sequence problems are drawn from, with the program's clock-seeded source and
// a scripted one for tests. Everything here uses the standard library only.

#include "conversions.h"
#include "random.h"
#include "value.h"
