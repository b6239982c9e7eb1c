#pragma once

// Render tests of texture objects: a fresh GL context and OpenGL ES device
// (GLDeviceTest) installed as the global device, the texture classes
// registered (plus any a test adds), the upload conversions installed and
// the engine-wide texture settings as at start-up. Every object left alive
// is destroyed before the device goes.

#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureUploadConversions.h"
#include "Runtime/Utilities/LayerState.h"
#include "tests/support/ClassRegistration.h"
#include "tests/support/EngineTestReset.h"
#include "tests/support/GLTestFixture.h"

namespace Mirel
{

template <typename... ExtraClasses>
class TextureDeviceTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        RegisterClassesForTest<Texture2D, Cubemap, Texture3D, ExtraClasses...>(200);
        SetGfxDevice(&Device());
        InstallTextureConversions();
        ResetLayerStateForTests("textures");
    }
    void TearDown() override
    {
        DestroyAllObjectsForTest();
        ResetLayerStateForTests("textures");
        SetGfxDevice(nullptr);
        GLDeviceTest::TearDown();
    }

    // A texture made as scripts make one: produced, reset, initialised.
    template <typename T = Texture2D>
    T* Make(int width, int height, int format, bool mipMaps = false)
    {
        T* texture = static_cast<T*>(Object::Produce(T::kClassID));
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(width, height, format, mipMaps ? 1 : 0, 1));
        return texture;
    }

    // The pixel at the centre of cell (x, y) of a grid of columns x rows
    // over the framebuffer.
    ColorRGBA32 Cell(int x, int y, int columns, int rows) const
    {
        return Target().Pixel((2 * x + 1) * kWidth / (2 * columns), (2 * y + 1) * kHeight / (2 * rows));
    }
};

} // namespace Mirel
