#pragma once

#include "common/console.hpp"
#include "common/roll.hpp"

namespace quillmoor {

// The whole run: banner, seeding, one character drawn and printed, and the closing read.
void run_generator(const Console& console, DrawSource& draws);

}  // namespace quillmoor
