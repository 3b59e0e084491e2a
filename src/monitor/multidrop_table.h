// The multidrop table: up to 30 rows, each naming a controller address, a title and one or
// two registers to watch, and its ".MUL" file of 56-byte rows without a header.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "base/bytes.h"

constexpr int kMultiDropMaxRows = 30;
constexpr int kMultiDropRowSize = 56;

// One row as the file holds it. Texts are UTF-8 in memory and code page 949 on disk; the
// numbers are the file's signed 32-bit words.
struct MultiDropRow {
    std::string address;    // "%02d", 01..99
    std::string title;      // up to 15 bytes on disk
    std::string register1;  // "%04d", 0001..0699
    std::string contents1;  // name of value 1, up to 7 bytes on disk
    int dotPosition1 = 0;   // 0..3
    std::string register2;  // "%04d", or empty when the row has one value
    std::string contents2;  // name of value 2, up to 6 bytes on disk
    int dotPosition2 = 0;
    int hasRegister2 = 0;  // 1 when register2 is set

    bool operator==(const MultiDropRow&) const = default;
};

// The rows the run polls, packed from row 0; `count` of them are in use.
struct MultiDropTable {
    std::array<MultiDropRow, kMultiDropMaxRows> rows{};
    int count = 0;
};

// The rows copied with Copy in the setup dialog; kept for as long as the program runs.
struct MultiDropClipboard {
    std::array<MultiDropRow, kMultiDropMaxRows> rows{};
    int count = 0;
};

// Field sizes of the 56-byte row, in bytes with the terminating NUL.
constexpr std::size_t kMulAddressSize = 3;
constexpr std::size_t kMulTitleSize = 16;
constexpr std::size_t kMulRegisterSize = 5;
constexpr std::size_t kMulContents1Size = 8;
constexpr std::size_t kMulContents2Size = 7;

// The text as a field of `size` bytes keeps it: cut on a character boundary so that it fits
// with its NUL in code page 949.
std::string FitMulField(const std::string& utf8, std::size_t size);

// The 56-byte image of a row; texts zero-filled after their NUL.
Bytes EncodeMultiDropRow(const MultiDropRow& row);
// Reads a row from 56 bytes. A text without its NUL ends at its field's end.
MultiDropRow DecodeMultiDropRow(const std::uint8_t* image);

// The file image of the table's `count` rows.
Bytes MultiDropFileImage(const MultiDropTable& table);
// The table a file image holds: its whole 56-byte rows, at most the first 30; a partial row
// at the end is ignored.
MultiDropTable MultiDropTableFromImage(const Bytes& image);

// Reads a ".MUL" file; nothing when it cannot be opened.
std::optional<MultiDropTable> LoadMultiDropFile(const std::string& path);
// Replaces the file with the table's rows atomically; false when it cannot be written.
bool SaveMultiDropFile(const MultiDropTable& table, const std::string& path);
