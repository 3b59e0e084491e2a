/*
 * Converts the multidrop table to and from its .MUL file image. Each row is packed into 56 bytes
 * at fixed offsets, with texts as NUL-terminated code page 949 fields and numbers as little-endian
 * 32-bit words. Rows are laid end to end with no header. Loading reads the bytes and decodes the
 * whole rows. Saving encodes the table's count rows and writes them in one atomic replace.
 */
#include "monitor/multidrop_table.h"

#include <algorithm>

#include "base/cp949.h"
#include "base/files.h"

namespace {

// Offsets of the row's fields.
constexpr std::size_t kAddressAt = 0;
// Each field starts where the previous one ends: the title at 3 follows the address's 3 bytes,
// register1 at 19 follows the title's 16, and so on up to the has-register2 word at 52, whose 4
// bytes end the row at 56.
constexpr std::size_t kTitleAt = 3;
constexpr std::size_t kRegister1At = 19;
constexpr std::size_t kContents1At = 24;
constexpr std::size_t kDot1At = 32;
constexpr std::size_t kRegister2At = 36;
constexpr std::size_t kContents2At = 41;
constexpr std::size_t kDot2At = 48;
constexpr std::size_t kHasRegister2At = 52;

}  // namespace

// Writes the text into a scratch field and reads it back, so the result is exactly what a save
// would keep. Sizes above 64 are clamped, so a size of 100 behaves as 64.
std::string FitMulField(const std::string& utf8, std::size_t size) {
    std::array<std::uint8_t, 64> field{};
    size = std::min(size, field.size());
    PutCp949Field(field.data(), size, utf8);
    return GetCp949Field(field.data(), size);
}

Bytes EncodeMultiDropRow(const MultiDropRow& row) {
    Bytes image(kMultiDropRowSize, 0);
    std::uint8_t* p = image.data();
    PutCp949Field(p + kAddressAt, kMulAddressSize, row.address);
    PutCp949Field(p + kTitleAt, kMulTitleSize, row.title);
    PutCp949Field(p + kRegister1At, kMulRegisterSize, row.register1);
    PutCp949Field(p + kContents1At, kMulContents1Size, row.contents1);
    PutI32LE(p + kDot1At, row.dotPosition1);
    PutCp949Field(p + kRegister2At, kMulRegisterSize, row.register2);
    PutCp949Field(p + kContents2At, kMulContents2Size, row.contents2);
    PutI32LE(p + kDot2At, row.dotPosition2);
    PutI32LE(p + kHasRegister2At, row.hasRegister2);
    return image;
}

MultiDropRow DecodeMultiDropRow(const std::uint8_t* p) {
    // A text that lacks its NUL stops at its field's end and is then cut as a save would cut
    // it, so that a row read from a file and saved again reads back the same.
    auto text = [p](std::size_t at, std::size_t size) {
        return GetCp949FieldAsSaved(p + at, size);
    };
    MultiDropRow row;
    row.address = text(kAddressAt, kMulAddressSize);
    row.title = text(kTitleAt, kMulTitleSize);
    row.register1 = text(kRegister1At, kMulRegisterSize);
    row.contents1 = text(kContents1At, kMulContents1Size);
    row.dotPosition1 = GetI32LE(p + kDot1At);
    row.register2 = text(kRegister2At, kMulRegisterSize);
    row.contents2 = text(kContents2At, kMulContents2Size);
    row.dotPosition2 = GetI32LE(p + kDot2At);
    row.hasRegister2 = GetI32LE(p + kHasRegister2At);
    return row;
}

Bytes MultiDropFileImage(const MultiDropTable& table) {
    Bytes image;
    // The count is clamped, so a negative count gives an empty image and a count of 40 gives 30
    // rows, or 1680 bytes.
    const int count = std::clamp(table.count, 0, kMultiDropMaxRows);
    image.reserve(static_cast<std::size_t>(count) * kMultiDropRowSize);
    for (int i = 0; i < count; ++i) {
        const Bytes row = EncodeMultiDropRow(table.rows[static_cast<std::size_t>(i)]);
        image.insert(image.end(), row.begin(), row.end());
    }
    return image;
}

MultiDropTable MultiDropTableFromImage(const Bytes& image) {
    MultiDropTable table;
    // Integer division drops a partial row: 120 bytes give 2 rows and the last 8 bytes are
    // ignored. Rows past count keep their defaults.
    const std::size_t whole = image.size() / kMultiDropRowSize;
    table.count = static_cast<int>(std::min<std::size_t>(whole, kMultiDropMaxRows));
    for (int i = 0; i < table.count; ++i) {
        table.rows[static_cast<std::size_t>(i)] =
            DecodeMultiDropRow(image.data() + static_cast<std::size_t>(i) * kMultiDropRowSize);
    }
    return table;
}

std::optional<MultiDropTable> LoadMultiDropFile(const std::string& path) {
    // Only the first 30 rows matter, so a huge file is not read whole.
    const auto bytes =
        ReadFileBytes(path, static_cast<std::size_t>(kMultiDropMaxRows) * kMultiDropRowSize);
    if (!bytes)
        return std::nullopt;
    return MultiDropTableFromImage(*bytes);
}

bool SaveMultiDropFile(const MultiDropTable& table, const std::string& path) {
    return WriteFileAtomically(path, MultiDropFileImage(table));
}
