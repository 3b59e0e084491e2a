/*
 * Holds the 55 unit texts in index order and looks one up with a bounds check, so an index that is
 * negative or 55 and above yields an empty text instead of reading past the table.
 */
#include "graphdata/unit_table.h"

const std::array<const char*, kUnitCount> UnitTable = {
    "none",   "℃",    "℉",     "%",   "%R.H.", "Pa",    "MPa",   "㎥/s", "㎥/min", "㎥/h", "ℓ",
    "㎘",     "ℓ/s",  "ℓ/min", "ℓ/h", "㎘/h",  "g/s",   "g/min", "g/h",  "mm/s",   "m/s",  "kg/s",
    "kg/min", "kg/h", "cm²",   "m²",  "t/s",   "t/min", "t/h",   "cm³",  "m³",     "Wt%",  "Vol%",
    "PH",     "mol",  "rpm",   "mm",  "cm",    "m",     "PaS",   "P",    "sec",    "min",  "hour",
    "A",      "V",    "abs",   "K",   "M",     "J",     "N",     "x10²", "x10³",   "W",    "F",
};

std::string UnitText(int index) {
    if (index < 0 || index >= kUnitCount)
        return {};
    return UnitTable[static_cast<std::size_t>(index)];
}
