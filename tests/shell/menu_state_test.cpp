/*
 * Checks MenuStateChanges, which turns a menu state plus whether trending and multidrop polling
 * are active into one change per menu item, and the three width classes of LayoutForScreenWidth.
 * Row turns the changes into a letter string, so that each expected column reads at a glance.
 * ApplyMenuChanges applies the changes of successive states to an array of enabled flags, where a
 * Leave keeps whatever an earlier state set.
 */
#include "shell/menu_state.h"

#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"

namespace {

// One row per state: E = enable, G = gray, . = leave, in the order New, Open, UpLoad,
// Configuration, About, Run Single, Stop Single, Run Multidrop, Stop Multidrop, Run Trend,
// Stop Trend.
std::string Row(const MenuChanges& changes) {
    // One letter for each change, in the item order of MenuChanges.
    std::string row;
    for (ItemChange c : changes) {
        row += c == ItemChange::Enable ? 'E' : c == ItemChange::Gray ? 'G' : '.';
    }
    return row;
}

// One row of the table: the state, the two activity flags passed to MenuStateChanges and the
// expected letters.
struct StateCase {
    MenuState state;
    bool trendActive;
    bool multidropActive;
    const char* row;
};

TEST(MenuStateTest, EachStateChangesTheItemsOfItsColumn) {
    // For example, MultidropRunning gives "..GG.GGGE..": UpLoad, Configuration, Run Single, Stop
    // Single and Run Multidrop gray, Stop Multidrop enabled, and the rest left as they are.
    const StateCase cases[] = {
        {MenuState::Idle, false, false, "EEEEEEGEGEG"},
        {MenuState::MultidropRunning, false, false, "..GG.GGGE.."},
        {MenuState::TrendRunning, false, false, "..GG.GG..GE"},
        {MenuState::SingleRunning, false, false, "..GG.GEGGGG"},
        // Multidrop ended while trending goes on: its own column.
        {MenuState::MultidropEnded, true, false, ".....GGEG.."},
        // Trend ended while multidrop polling goes on: its own column.
        {MenuState::TrendEnded, false, true, ".....GG..EG"},
        // Without the other activity both restore the idle menu in full.
        {MenuState::MultidropEnded, false, false, "EEEEEEGEGEG"},
        {MenuState::MultidropEnded, false, true, "EEEEEEGEGEG"},
        {MenuState::TrendEnded, false, false, "EEEEEEGEGEG"},
        {MenuState::TrendEnded, true, false, "EEEEEEGEGEG"},
    };
    for (const StateCase& c : cases) {
        EXPECT_EQ(Row(MenuStateChanges(c.state, c.trendActive, c.multidropActive)), c.row)
            << "state " << static_cast<int>(c.state) << " trend " << c.trendActive << " multidrop "
            << c.multidropActive;
    }
}

TEST(MenuStateTest, StoppingMultidropDuringTrendKeepsStopTrendAndReEnablesRunMultidrop) {
    // All items start disabled; the Idle changes come first and fill every item before the leaves
    // of later states matter.
    std::array<bool, kMenuItemCount> enabled{};
    ApplyMenuChanges(MenuStateChanges(MenuState::Idle, false, false), enabled);
    ApplyMenuChanges(MenuStateChanges(MenuState::TrendRunning, false, false), enabled);
    // Multidrop starts while the trend runs, so trendActive is true from here on.
    ApplyMenuChanges(MenuStateChanges(MenuState::MultidropRunning, true, false), enabled);
    // With trend active, MultidropEnded uses ".....GGEG..": Stop Trend, Run Trend and UpLoad keep
    // what TrendRunning and MultidropRunning set.
    ApplyMenuChanges(MenuStateChanges(MenuState::MultidropEnded, true, false), enabled);
    auto at = [&](MenuItem item) { return enabled[static_cast<std::size_t>(item)]; };
    EXPECT_TRUE(at(MenuItem::StopTrend));
    EXPECT_FALSE(at(MenuItem::StopMultidrop));
    EXPECT_TRUE(at(MenuItem::RunMultidrop));
    EXPECT_FALSE(at(MenuItem::RunTrend));
    EXPECT_FALSE(at(MenuItem::UpLoad));
    EXPECT_FALSE(at(MenuItem::Configuration));
    EXPECT_TRUE(at(MenuItem::New));
    EXPECT_TRUE(at(MenuItem::Open));
}

TEST(LayoutTest, ThreeWidthClasses) {
    struct Case {
        int width;
        LayoutValues expected;
    };
    // 640 and 800 have their own classes, and 799 gets the same values as 1024, so a width just
    // below 800 does not fall back to the 640 class.
    const Case cases[] = {
        {640, {501, 550, 300, 250, 25, 580}},
        {800, {701, 750, 250, 200, 20, 760}},
        {1024, {901, 950, 450, 400, 40, 980}},
        {799, {901, 950, 450, 400, 40, 980}},
    };
    for (const Case& c : cases) {
        const LayoutValues v = LayoutForScreenWidth(c.width);
        EXPECT_EQ(v.samplesPerTrendScreen, c.expected.samplesPerTrendScreen) << c.width;
        EXPECT_EQ(v.plotWidth, c.expected.plotWidth) << c.width;
        EXPECT_EQ(v.plotHeight, c.expected.plotHeight) << c.width;
        EXPECT_EQ(v.plotHeightLess50, c.expected.plotHeightLess50) << c.width;
        EXPECT_EQ(v.trendScaleTextStep, c.expected.trendScaleTextStep) << c.width;
        EXPECT_EQ(v.trendClientWidth, c.expected.trendClientWidth) << c.width;
    }
}

}  // namespace
