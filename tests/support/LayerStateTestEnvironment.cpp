// Every test executable links this: the layers whose state the player makes
// before anything else and that the layers above reach from anywhere (the
// graphics device and its capabilities; the shader language's property names, tags and keywords; the shared default
// shader and fallback material; the texture settings, upload queue and
// render textures; the GUI's clip and
// drawing state and its text layouts; the rendering pass's
// flags, hidden materials and GUI elements) are installed before
// the first test, as the player installs them, and cleaned up after the
// last. A layer whose sources the executable does not link is left out; a
// layer that the executable's own main installed is left to it.

#include "Runtime/Utilities/LayerState.h"

#include <gtest/gtest.h>

#include <vector>

namespace Mirel
{
namespace
{

const char* const kLayersInstalledFirst[] = {"graphics device", "shader language", "shaders", "textures", "GUI",
                                             "rendering"};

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
