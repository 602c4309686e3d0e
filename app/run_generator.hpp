#pragma once

#include <array>
#include <string_view>

#include "common/console.hpp"
#include "common/roll.hpp"

namespace quillmoor {

// Printed before the profile, each as a line of its own; a line that ends in "\n" is followed by
// an empty one.
constexpr auto BANNER_LINES = std::to_array<std::string_view>({
    "Quillmoor --- Final Build ---",
    "--- Crafted for storytellers and game masters ---\n",
    "This program creates random character names and backgrounds.",
    "Please wait while the name and background of a character is generated...\n",
});

// Printed after the profile: a line that starts with an empty one, then the prompt, which keeps
// the cursor on its line.
constexpr std::string_view CLOSING_LINE = "\nCharacter generated.";
constexpr std::string_view PROMPT = "When finished, type a character and press enter to exit.";

// The whole run: banner, seeding, one character drawn and printed, and the closing read.
void run_generator(const Console& console, DrawSource& draws);

}  // namespace quillmoor
