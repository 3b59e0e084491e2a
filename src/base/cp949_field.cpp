/*
 * Moves text between UTF-8 and fixed-size code page 949 byte fields. PutCp949Field zero-fills a
 * field and copies whole converted characters, keeping a zero byte at the end. GetCp949Field
 * converts a field back to UTF-8, and GetCp949FieldAsSaved chains both to show what a field holds
 * once it is written again.
 */
#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "base/cp949.h"

void PutCp949Field(std::uint8_t* field, std::size_t size, const std::string& utf8) {
    if (size == 0)
        return;
    std::memset(field, 0, size);
    const std::string bytes = Utf8ToCp949(utf8);
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Lead bytes 0x81..0xFE start a two-byte character.
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t len = (lead >= 0x81 && lead <= 0xFE && i + 1 < bytes.size()) ? 2 : 1;
        // With size 8, at most 7 bytes hold text: at used 6 a two-byte character would need 8, so
        // the copy stops and no character is ever split.
        if (used + len > size - 1)
            break;  // keep room for the NUL
        std::memcpy(field + used, bytes.data() + i, len);
        used += len;
        i += len;
    }
}

std::string GetCp949Field(const std::uint8_t* field, std::size_t size) {
    return Cp949ToUtf8(GetFixedText(field, size));
}

std::string GetCp949FieldAsSaved(const std::uint8_t* field, std::size_t size) {
    if (size == 0)
        return {};
    std::vector<std::uint8_t> saved(size);
    PutCp949Field(saved.data(), size, GetCp949Field(field, size));
    return GetCp949Field(saved.data(), size);
}
