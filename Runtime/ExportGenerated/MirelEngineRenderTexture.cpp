#include "Runtime/ExportGenerated/MirelEngineRenderTexture.h"

#include "Runtime/Camera/DrawGUITexture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace Mirel
{

void RenderTexture_CUSTOM_Internal_Create(MonoObject* self, int width, int height)
{
    if (!self)
    {
        RaiseNullException();
        return;
    }
    if (width <= 0 || height <= 0)
    {
        RaiseMirelException("A render texture needs a width and a height above 0 (not %d x %d).", width, height);
        return;
    }
    RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID));
    if (!texture)
        return;
    texture->Reset();
    texture->SetIsPowerOfTwo(false);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(kRTFormatDefault);
    texture->SetDepthFormat(0);
    texture->SetIsCubemap(false);
    texture->SetFilterMode(kTexFilterNearest);
    BindManagedWrapper(self, texture);
    texture->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

MonoBoolean RenderTexture_CUSTOM_GrabScreen(MonoObject* self, int x, int y)
{
    RenderTexture* texture = ScriptingObjectToObjectOrRaise<RenderTexture>(self);
    if (!texture || !RenderTexture::IsEnabled())
        return false;
    // A frame whose drawing on the screen is left out (a test run's frames
    // that are not pictured) has no pixels to copy.
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr || (RenderTexture::GetActive() == nullptr && device->AreScreenDrawsSkipped()))
        return false;
    if (!texture->IsCreated() && !texture->Create())
        return false;
    // What the GUI holds back to draw in runs is part of the picture.
    FlushHeldGUIQuads();
    texture->GrabPixels(x, y, texture->GetWidth(), texture->GetHeight());
    return texture->GetColorSurface() != nullptr;
}

} // namespace Mirel
