// The unit texts that single-monitoring items refer to by index. Index 0 means that no
// unit is shown.
#pragma once

#include <array>
#include <string>

constexpr int kUnitCount = 55;

// UTF-8 texts, by index. Every one fits in 8 bytes of code page 949.
extern const std::array<const char*, kUnitCount> UnitTable;

// The text of `index`, or an empty text for an index outside the table.
std::string UnitText(int index);
