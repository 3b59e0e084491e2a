// Byte images of graph recordings, laid out field by field at their offsets, independent of
// the encoder under test, and a scratch folder to write them to.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/bytes.h"
#include "support/scratch_dir.h"

namespace fixtures {

inline void PutText(Bytes& b, std::size_t offset, const char* text) {
    std::memcpy(b.data() + offset, text, std::strlen(text));
}

// A 60-byte sample "2026-03-0d hh:mm:ss" with value slot i = base + i.
inline Bytes Sample(int day, int second, std::int32_t base) {
    Bytes b(60, 0);
    char date[16], time[16];
    std::snprintf(date, sizeof date, "2026-03-%02d", day);
    std::snprintf(time, sizeof time, "10:%02d:%02d", second / 60 % 60, second % 60);
    PutText(b, 0, date);
    PutText(b, 11, time);
    for (int i = 0; i < 10; ++i)
        PutI32LE(b.data() + 20 + 4 * i, base + i);
    return b;
}

// A closed single-monitoring header: two channels "PV" and "SV", address 7, 5 s sampling,
// scales 0..1000 with one decimal, registers 100 and 300, units 1 and 3, red and blue.
inline Bytes SingleHeader(std::int32_t inUse = 0, std::int32_t channelCount = 2) {
    Bytes b(276, 0);
    PutI32LE(b.data() + 0, inUse);
    PutI32LE(b.data() + 4, channelCount);
    PutText(b, 8, "Oven A");
    PutI32LE(b.data() + 92, 7);
    PutI32LE(b.data() + 96, 5);
    PutText(b, 100, "PV");
    PutText(b, 111, "SV");
    PutI32LE(b.data() + 156, 100);
    PutI32LE(b.data() + 160, 300);
    PutI32LE(b.data() + 176, 1000);  // FR-H before FR-L in this header
    PutI32LE(b.data() + 180, 1000);
    PutI32LE(b.data() + 196, 0);
    PutI32LE(b.data() + 200, 0);
    PutI32LE(b.data() + 216, 1);
    PutI32LE(b.data() + 220, 1);
    PutI32LE(b.data() + 236, 1);
    PutI32LE(b.data() + 240, 3);
    PutU32LE(b.data() + 256, 0x0000FF);
    PutU32LE(b.data() + 260, 0xFF0000);
    return b;
}

// A closed trend header with `channelCount` channels "CH1".."CH10" on addresses 1..10,
// 2 s sampling, scales -100..900 (FR-L before FR-H in this header), no decimals.
inline Bytes TrendHeader(std::int32_t inUse = 0, std::int32_t channelCount = 10) {
    Bytes b(448, 0);
    PutI32LE(b.data() + 0, inUse);
    PutI32LE(b.data() + 4, channelCount);
    PutText(b, 8, "Line 3 trend");
    PutI32LE(b.data() + 92, 2);
    for (int i = 0; i < 10; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        PutI32LE(b.data() + 96 + 4 * k, i + 1);
        const std::string tag = "CH" + std::to_string(i + 1);
        PutText(b, 136 + 11 * k, tag.c_str());
        PutI32LE(b.data() + 248 + 4 * k, 100 + i);
        PutI32LE(b.data() + 288 + 4 * k, -100);
        PutI32LE(b.data() + 328 + 4 * k, 900);
        PutI32LE(b.data() + 368 + 4 * k, 0);
        PutU32LE(b.data() + 408 + 4 * k, 0x010203u * static_cast<std::uint32_t>(i + 1));
    }
    return b;
}

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// `count` samples, sample k carrying base value 10 * k.
inline Bytes Samples(int count) {
    Bytes out;
    for (int k = 0; k < count; ++k) {
        const Bytes s = Sample(1 + k / 86400, k, 10 * k);
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

// A fresh folder under the system's temporary folder, removed at the end of the test.
using ::ScratchDir;

}  // namespace fixtures
