#include "Runtime/ExportGenerated/MirelEngineShader.h"

#include "External/shaderlab/Library/FastPropertyName.h"

namespace Mirel
{

int ManagedStringToPropertyID(MonoString* name)
{
    if (!name)
        return GetPropertyID("");
    // Property names are looked up every frame by some scripts: the common
    // short ASCII name costs no allocation.
    constexpr int kStackNameLength = 256;
    const int length = mono_string_length(name);
    const mono_unichar2* chars = mono_string_chars(name);
    if (length < kStackNameLength)
    {
        char text[kStackNameLength];
        int i = 0;
        for (; i < length && chars[i] < 128; ++i)
            text[i] = static_cast<char>(chars[i]);
        if (i == length)
        {
            text[length] = '\0';
            return GetPropertyID(text);
        }
    }
    char* utf8 = mono_string_to_utf8(name);
    const int id = GetPropertyID(utf8 ? utf8 : "");
    mono_free(utf8);
    return id;
}

int Shader_CUSTOM_PropertyToID(MonoString* name)
{
    return ManagedStringToPropertyID(name);
}

} // namespace Mirel
