/*
 * Checks the model catalogue lookups and the two-step choice of a parameter set. ChooseSeries sets
 * the series word, then ChooseModel adds the model bit and rebuilds the set with its default
 * options and input type 1. ChangeOptions is checked on a GM set, where a new option code also
 * resets the input type and the entries derived from it.
 */
#include <gtest/gtest.h>

#include "catalogue/models.h"
#include "catalogue/rules.h"

namespace {

// Primes OptionWord so the test can see the choice replace it, and fails the calling test if
// ChooseModel refuses.
ParamSet Choose(int series, int modelBit, int optionWordBefore = 0) {
    ParamSet s;
    s.OptionWord = optionWordBefore;
    ChooseSeries(s, series);
    EXPECT_TRUE(ChooseModel(s, modelBit));
    return s;
}

}  // namespace

TEST(ModelCatalogue, IndicesNamesAndTheUploadNameList) {
    EXPECT_EQ(Models.size(), 12u);
    EXPECT_EQ(ModelIndexOf(0x101), 1);
    EXPECT_EQ(ModelIndexOf(0x102), 2);
    EXPECT_EQ(ModelIndexOf(0x110), 3);
    EXPECT_EQ(ModelIndexOf(0x104), 4);
    EXPECT_EQ(ModelIndexOf(0x108), 4);
    EXPECT_EQ(ModelIndexOf(0x201), 5);
    EXPECT_EQ(ModelIndexOf(0x202), 6);
    EXPECT_EQ(ModelIndexOf(0x210), 7);
    EXPECT_EQ(ModelIndexOf(0x204), 8);
    EXPECT_EQ(ModelIndexOf(0x208), 8);
    EXPECT_EQ(ModelIndexOf(0x401), 9);
    EXPECT_EQ(ModelIndexOf(0x402), 10);
    // A word that names no model, such as 0x103 with two model bits, gives index 0.
    EXPECT_EQ(ModelIndexOf(0x103), 0);
    EXPECT_EQ(ModelIndexOf(0), 0);
    const char* names[] = {"",    "RE9", "RO7",  "DR4", "DR23", "RI9",
                           "GM7", "GM4", "GM23", "VSC", "VSI"};
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(ModelNameOf(i), names[i]);
    EXPECT_EQ(ModelNameOf(11), "");
    EXPECT_EQ(ModelNameOf(-1), "");
    EXPECT_EQ(OptionListOf(0x110).size(), 0u);  // DR4 has no option list
    // GM3 and GM2 use one option list, not two copies.
    EXPECT_EQ(OptionListOf(0x204).data(), OptionListOf(0x208).data());
    EXPECT_STREQ(DR23Options[0].label, "-□0 : RET/AL2/DI");
    EXPECT_STREQ(RI9Options[31].label, "/31 (RET,COM,HB1,HB2)");
    EXPECT_EQ(RI9Options[31].bits, 0x63);  // kept as the catalogue has it
}

TEST(ModelChoice, SetsIdentityOptionsInputTypeAndRebuilds) {
    struct Case {
        int series, bit;
        int modelWord, optionWord, index;
        const char* name;
    } cases[] = {
        {0x100, 0x01, 0x101, 0x31, 1, "RE9"},   {0x100, 0x02, 0x102, 0x10, 2, "RO7"},
        {0x100, 0x04, 0x104, 0x31, 4, "DR3"},   {0x100, 0x08, 0x108, 0x31, 4, "DR2"},
        {0x100, 0x10, 0x110, 0x00, 3, "DR4"},   {0x200, 0x01, 0x201, 0x00, 5, "RI9"},
        {0x200, 0x02, 0x202, 0x00, 6, "GM7"},   {0x200, 0x04, 0x204, 0x00, 8, "GM3"},
        {0x200, 0x08, 0x208, 0x00, 8, "GM2"},   {0x200, 0x10, 0x210, 0x00, 7, "GM4"},
        {0x400, 0x01, 0x401, 0x09, 9, "ZI100"}, {0x400, 0x02, 0x402, 0x09, 10, "DE100"},
    };
    for (const Case& c : cases) {
        // Start from the bits of another series' set: they must not leak into the new one.
        const ParamSet s = Choose(c.series, c.bit, 0x7F);
        EXPECT_EQ(s.ModelWord, c.modelWord) << c.name;
        EXPECT_EQ(s.OptionWord, c.optionWord) << c.name;
        EXPECT_EQ(s.OptionCode, 0) << c.name;
        EXPECT_EQ(s.ModelIndex, c.index) << c.name;
        // ModelName keeps each model's own name, such as "DR3" or "ZI100", even where several
        // models share an index.
        EXPECT_EQ(s.ModelName, c.name);
        EXPECT_EQ(s.InputType, 1) << c.name;
        EXPECT_EQ(s.store[kINP].present, 1) << c.name;
        EXPECT_EQ(s.store[kINP].value, 1) << c.name;
        // 1370 is the high end of input type 1's range, whichever model was chosen.
        EXPECT_EQ(s.ActiveRange.high, 1370) << c.name;
    }
}

TEST(ModelChoice, DR2IsNamedDR2ButAnUploadNamesItDR23) {
    const ParamSet s = Choose(0x100, 0x08);
    EXPECT_EQ(s.ModelName, "DR2");
    EXPECT_EQ(ModelNameOf(s.ModelIndex), "DR23");
}

TEST(ModelChoice, UnknownModelBitChangesNothing) {
    ParamSet s;
    ChooseSeries(s, 0x400);
    EXPECT_FALSE(ChooseModel(s, 0x04));
    // A refused bit leaves the set holding just the series word and input type 0.
    EXPECT_EQ(s.ModelWord, 0x400);
    EXPECT_EQ(s.InputType, 0);
    ParamSet none;
    EXPECT_FALSE(ChooseModel(none, 0x01));  // no series chosen
}

TEST(OptionChange, NewFitRebuildsWithInputType1) {
    ParamSet s = Choose(0x200, 0x01);
    s.InputType = 30;
    s.store[kSV1].value = 999;
    // "-07/..." heating SSR / cooling current with "/06 (HB1,AL1)".
    int positions[40];
    // Fills positions with the list positions of the RI9 entries that control code 7 allows, and
    // returns how many there are.
    const int n = GmEntriesForCode(RI9Options, 7, positions, 40);
    ASSERT_GT(n, 0);
    int p = 0;
    while (RI9Options[static_cast<std::size_t>(positions[p])].bits != 0x0C)
        ++p;
    // The option code has 7 in its high byte and, in its low byte, p, the entry's place among
    // those allowed for code 7. Bit 15 goes on the option word, as for every code from 4 up.
    ChangeOptions(s, 7 * 256 + p, 0x0C | 0x8000);
    EXPECT_EQ(s.InputType, 1);
    EXPECT_EQ(s.store[kOUT].value, 7);
    // -200 is the low end of input type 1's range, so SV1 was rebuilt rather than carried over.
    EXPECT_EQ(s.store[kSV1].value, -200);
    EXPECT_EQ(s.store[kHBA1].present, 1);
    EXPECT_EQ(s.store[kCTc].present, 1);
    EXPECT_EQ(GmEntryOfCode(s.ModelWord, s.OptionCode)->bits, 0x0C);
    EXPECT_EQ(GmEntryOfCode(0x201, 0x0D00), nullptr);  // code 13: nothing allowed
    EXPECT_EQ(GmEntryOfCode(0x101, 0), nullptr);       // not a GM model
}
