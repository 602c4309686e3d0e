#pragma once

namespace quillmoor {

// A character is male or female; each keeps the letter that a character sheet writes for it.
enum class Sex : char { male = 'M', female = 'F' };

constexpr bool is_male(Sex sex) { return sex == Sex::male; }

}  // namespace quillmoor
