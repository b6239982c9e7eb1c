#include "Runtime/ExportGenerated/MirelEngineRenderTexture.h"

#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Mono/MonoExportUtility.h"

namespace Mirel
{

int RenderTexture_CUSTOM_Internal_GetWidth(MonoObject* mono)
{
    RenderTexture* texture = ScriptingObjectToObjectOrRaise<RenderTexture>(mono);
    return texture ? texture->GetWidth() : 0;
}

int RenderTexture_CUSTOM_Internal_GetHeight(MonoObject* mono)
{
    RenderTexture* texture = ScriptingObjectToObjectOrRaise<RenderTexture>(mono);
    return texture ? texture->GetHeight() : 0;
}

} // namespace Mirel
