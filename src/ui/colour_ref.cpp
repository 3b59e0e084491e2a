/*
 * Converts between the 0x00BBGGRR word and QColor. The top byte is ignored on reading and zero on
 * writing, so 0x0000FF is red.
 */
#include "ui/colour_ref.h"

QColor ColourOfRef(std::uint32_t ref) {
    return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
                  static_cast<int>((ref >> 16) & 0xFF));
}

std::uint32_t RefOfColour(const QColor& colour) {
    return static_cast<std::uint32_t>(colour.red()) |
           (static_cast<std::uint32_t>(colour.green()) << 8) |
           (static_cast<std::uint32_t>(colour.blue()) << 16);
}
