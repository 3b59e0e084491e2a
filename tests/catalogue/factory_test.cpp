#include "catalogue/factory.h"

#include <gtest/gtest.h>

#include <map>

#include "catalogue/param_set.h"

namespace {

std::map<int, int> Registers(int modelWord, int optionWord, int optionCode) {
    std::map<int, int> m;
    for (const auto& [reg, value] : FactoryRegisters(modelWord, optionWord, optionCode)) {
        EXPECT_TRUE(m.emplace(reg, value).second) << "register twice: " << reg;
    }
    return m;
}

}  // namespace

TEST(FactoryRegisters, EveryParameterOfTheFitWithItsRebuildValue) {
    const auto list = FactoryRegisters(0x101, 0x31, 0);
    ASSERT_EQ(list.size(), 104u);
    EXPECT_EQ(list[0], (std::pair<int, int>{610, 1}));  // INP, in index order
    const auto re9 = Registers(0x101, 0x31, 0);
    EXPECT_EQ(re9.at(600), 1);     // OUT
    EXPECT_EQ(re9.at(612), 1370);  // FR-H
    EXPECT_EQ(re9.at(613), -200);  // FR-L
    EXPECT_EQ(re9.at(417), -200);  // AL-2: PV low alarm at the range low
    EXPECT_EQ(re9.at(413), 8);     // A1DB
    EXPECT_EQ(re9.at(400), -1);    // HBA1 absent without HB: table default
    EXPECT_EQ(re9.at(520), 5000);  // R.INH absent without REM: table default
    EXPECT_EQ(re9.at(204), -1);    // TM1
    EXPECT_EQ(re9.at(104), 0);     // ARW 0 (auto) although its table low is 500
}

TEST(FactoryRegisters, GMControlCodeAndHc) {
    const auto gm = Registers(0x201, 0x800C, 0x0705);
    EXPECT_EQ(gm.at(600), 7);
    EXPECT_EQ(gm.at(604), 5);  // HYS of a heating/cooling type
    const auto dr = Registers(0x110, 0x8000, 0x8000);
    EXPECT_EQ(dr.at(600), 4);
    const auto vs = Registers(0x402, 0x09, 0);
    EXPECT_EQ(vs.size(), 104u);
    EXPECT_EQ(vs.at(600), 1);  // absent on DE100: table default
    EXPECT_TRUE(FactoryRegisters(0, 0, 0).empty());
}
