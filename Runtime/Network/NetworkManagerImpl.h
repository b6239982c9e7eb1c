#pragma once

// What the network manager's sources share: the group mask that holds every
// group and the test of one group's bit.

#include <cstdint>

namespace Mirel
{

constexpr uint32_t kAllGroups = 0xFFFFFFFFu;

inline bool GroupBit(uint32_t mask, int group)
{
    const unsigned low = unsigned(group) & 0xFFu;
    return low < 32 && (mask & (1u << low)) != 0;
}

} // namespace Mirel
