/*
 * Reports a texture's data width and height to scripts, with 0 standing in when the native texture
 * cannot be resolved, so that null is not dereferenced.
 */
#include "Runtime/ExportGenerated/MirelEngineTexture.h"

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/MonoExportUtility.h"

namespace Mirel
{

int Texture_CUSTOM_Internal_GetWidth(MonoObject* texture)
{
    Texture* native = ScriptingObjectToObjectOrRaise<Texture>(texture);
    return native ? native->GetDataWidth() : 0;
}

int Texture_CUSTOM_Internal_GetHeight(MonoObject* texture)
{
    Texture* native = ScriptingObjectToObjectOrRaise<Texture>(texture);
    return native ? native->GetDataHeight() : 0;
}

} // namespace Mirel
