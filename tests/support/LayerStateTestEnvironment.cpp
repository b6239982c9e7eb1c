// Every test executable links this: the layers whose state the player makes
// and that code of every layer reaches (kLayersInstalledFirst, in the
// player's order) are installed before the first test, as the player
// installs them, and cleaned up after the last. A layer whose sources the
// executable does not link is left out; a layer that the executable's own
// main installed is left to it.

#include "Runtime/Utilities/LayerState.h"

#include <gtest/gtest.h>

#include <vector>

namespace Mirel
{
namespace
{

const char* const kLayersInstalledFirst[] = {"platform OS",    "core",           "graphics device",
                                             "player runtime", "phone platform", "shader language",
                                             "shaders",        "textures",       "GUI",
                                             "rendering",      "physics",        "audio",
                                             "animation",      "web streams",    "network",
                                             "game centre",    "contacts",       "scripting",
                                             "shell"};

class LayerStateTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        for (const char* layer : kLayersInstalledFirst)
        {
            LayerStateOwner* owner = LayerStateOwner::Find(layer);
            if (owner != nullptr && !owner->IsInstalled())
            {
                owner->Install();
                m_Made.push_back(owner);
            }
        }
    }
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
