#pragma once

#include <string>
#include <string_view>

#include "common/roll.hpp"
#include "common/sex.hpp"

namespace quillmoor {

// first_the_title reads "Jack the Gambler"; title_first reads "Gambler Jack".
enum class NameOrder { first_the_title, title_first };

// Draws the order, the first name and the title, in that order: three draws.
std::string build_full_name(DrawSource& draws, Sex sex);

std::string_view pick_first_name(DrawSource& draws, Sex sex);
std::string_view pick_title(DrawSource& draws);
std::string compose_full_name(NameOrder order, std::string_view first_name, std::string_view title);

}  // namespace quillmoor
