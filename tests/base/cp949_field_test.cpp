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

// Bytes that are no code page 949 text, anywhere in a text, are replaced and the conversion
// ends inside the input: glibc steps over some invalid pairs (A2 E8) before it reports them,
// even at the very end of the input. The same text converts the same every time.
TEST(Cp949Text, InvalidBytesAreReplacedWithoutRunningPastTheText) {
    const char* cases[] = {
        "\xA2\xE8",         "A\xA2\xE8", "\xA2\xE8" "B",          "\xE8",
        "\xE8\xE8\xA2\xE8", "\xFF\xFF",  "\xB0\xA1\xA2\xE8",
    };
    for (const char* c : cases) {
        const std::string in(c);
        const std::string out = Cp949ToUtf8(in);
        EXPECT_LE(out.size(), 3 * in.size()) << in;
        for (char ch : in) {
            if (static_cast<unsigned char>(ch) < 0x80) {
                EXPECT_NE(out.find(ch), std::string::npos) << in;
            }
        }
        EXPECT_EQ(Cp949ToUtf8(in), out) << in;
    }
}

}  // namespace
