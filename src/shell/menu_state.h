// The menu states of the main window: which items each activity enables, grays or leaves
// alone. Exit is never changed and is not listed.
#pragma once

#include <array>
#include <cstddef>

enum class MenuItem {
    New,
    Open,
    UpLoad,
    Configuration,
    About,
    RunSingle,
    StopSingle,
    RunMultidrop,
    StopMultidrop,
    RunTrend,
    StopTrend,
};
constexpr std::size_t kMenuItemCount = 11;

enum class MenuState {
    Idle,
    MultidropRunning,
    TrendRunning,
    SingleRunning,
    MultidropEnded,
    TrendEnded,
};

enum class ItemChange { Keep, Enable, Gray };

using MenuChanges = std::array<ItemChange, kMenuItemCount>;

// The changes one state makes. "Multidrop ended" applies its own column only while trending
// is still active, and "trend ended" only while multidrop polling is still active; otherwise
// each of them restores the idle menu in full.
MenuChanges MenuStateChanges(MenuState state, bool trendActive, bool multidropActive);

// Applies `changes` to the enabled state of every item.
void ApplyMenuChanges(const MenuChanges& changes, std::array<bool, kMenuItemCount>& enabled);
