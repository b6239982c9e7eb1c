/*
 * Hands one stored byte string to scripts either as a managed string or as a byte array; both give
 * null when the native asset cannot be resolved.
 */
#include "Runtime/ExportGenerated/MirelEngineTextAsset.h"

#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"

#include <cstring>

namespace Mirel
{

MonoString* TextAsset_Get_Custom_PropText(MonoObject* self)
{
    TextAsset* asset = ScriptingObjectToObjectOrRaise<TextAsset>(self);
    if (!asset)
        return nullptr;
    return CreateManagedString(asset->GetScript().c_str());
}

MonoArray* TextAsset_Get_Custom_PropBytes(MonoObject* self)
{
    TextAsset* asset = ScriptingObjectToObjectOrRaise<TextAsset>(self);
    if (!asset)
        return nullptr;
    const std::string& bytes = asset->GetScript();
    // The size is passed explicitly, so a zero byte does not end the copy: 'a', 0, 'b' gives 3
    // bytes here but a one-character text above.
    return CreateManagedArrayFromMemory(bytes.data(), int(bytes.size()), mono_get_byte_class());
}

} // namespace Mirel
