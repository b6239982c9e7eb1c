// Every test executable links this: the layers whose state the player makes
// and that code of every layer reaches (kPlayerLayerOrder, in the
// player's order) are installed before the first test, as the player
// installs them, and cleaned up after the last. A layer whose sources the
// executable does not link is left out; a layer that the executable's own
// main installed is left to it.

#include "tests/support/PlayerLayers.h"

#include <gtest/gtest.h>

#include <vector>

namespace Mirel
{
namespace
{

class LayerStateTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_Made = InstallLinkedPlayerLayers(); }
    void TearDown() override
    {
        for (auto owner = m_Made.rbegin(); owner != m_Made.rend(); ++owner)
            (*owner)->Cleanup();
        m_Made.clear();
    }

private:
    std::vector<LayerStateOwner*> m_Made;
};

::testing::Environment* const gLayerStateTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new LayerStateTestEnvironment());

} // namespace
} // namespace Mirel
