// Factory registers for the controllers the program simulates: a fresh controller of the
// model and option fit, as the parameter catalogue describes it.
#pragma once

#include <utility>
#include <vector>

#include "controller_sim.h"

namespace sim {

std::vector<std::pair<int, int>> FactorySeed(const ControllerSpec& spec);

}  // namespace sim
