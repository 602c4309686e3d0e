#pragma once

namespace quillmoor {

// Only 'M' is ever tested for, so any other value reads as female.
enum class Sex : char { male = 'M', female = 'F' };

constexpr bool is_male(Sex sex) { return sex == Sex::male; }

}  // namespace quillmoor
