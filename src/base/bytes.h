// Little-endian field access for the fixed-size file records. Every file image is read
// and written field by field through these helpers, never by copying a struct.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline void PutU16LE(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32LE(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void PutI32LE(std::uint8_t* p, std::int32_t v) {
    PutU32LE(p, static_cast<std::uint32_t>(v));
}
inline void PutI16LE(std::uint8_t* p, std::int16_t v) {
    PutU16LE(p, static_cast<std::uint16_t>(v));
}

inline std::uint16_t GetU16LE(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t GetU32LE(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t GetI32LE(const std::uint8_t* p) {
    return static_cast<std::int32_t>(GetU32LE(p));
}
inline std::int16_t GetI16LE(const std::uint8_t* p) {
    return static_cast<std::int16_t>(GetU16LE(p));
}

// Reads a NUL-terminated text from a fixed-size field; the field need not contain a NUL.
inline std::string GetFixedText(const std::uint8_t* p, std::size_t size) {
    std::size_t n = 0;
    while (n < size && p[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}
