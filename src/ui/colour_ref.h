// Colours as the setup and graph files keep them: a 32-bit word 0x00BBGGRR.
#pragma once

#include <QColor>
#include <cstdint>

QColor ColourOfRef(std::uint32_t ref);
std::uint32_t RefOfColour(const QColor& colour);
