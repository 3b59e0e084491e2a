#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cp949.h"

namespace {

// A setup file's text reads as a save writes it back: read, saved and read again, it is the
// same text, whatever bytes the file held.
TEST(Cp949Field, ReadAsSavedIsStableForAnyBytes) {
    struct Case {
        const char* why;
        std::vector<std::uint8_t> field;
        const char* expected;  // nullptr: the platform's converter decides the text
    } cases[] = {
        {"plain text with its NUL", {'P', 'V', 0, 0, 0}, "PV"},
        {"no NUL: room is kept for one", {'1', '2', '3', '4', '5'}, "1234"},
        {"Hangul, two bytes a character", {0xB0, 0xA1, 0xB3, 0xAA, 0}, "가나"},
        {"a lead byte cut by the field's end", {'A', 'B', 'C', 0xB0, 0xA1}, "ABC"},
        {"bytes that are no code page 949 text", {'n', 'o', 0xC0, 0xB6, 0xFF, 0}, nullptr},
    };
    for (const Case& c : cases) {
        const std::string text = GetCp949FieldAsSaved(c.field.data(), c.field.size());
        if (c.expected) {
            EXPECT_EQ(text, c.expected) << c.why;
        }
        std::vector<std::uint8_t> saved(c.field.size());
        PutCp949Field(saved.data(), saved.size(), text);
        EXPECT_EQ(GetCp949FieldAsSaved(saved.data(), saved.size()), text) << c.why;
        EXPECT_EQ(GetCp949Field(saved.data(), saved.size()), text) << c.why;
    }
}

}  // namespace
