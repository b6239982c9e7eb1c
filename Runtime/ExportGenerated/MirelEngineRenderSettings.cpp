#include "Runtime/ExportGenerated/MirelEngineRenderSettings.h"

#include "Runtime/Camera/RenderSettings.h"

namespace Mirel
{

// Without a level's render settings the getter reads black and the setter
// does nothing.

void RenderSettings_CUSTOM_INTERNAL_get_ambientLight(ColorRGBAf* value)
{
    RenderSettings* settings = GetRenderSettingsPtr();
    *value = settings ? settings->GetAmbientLight() : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}

void RenderSettings_CUSTOM_INTERNAL_set_ambientLight(const ColorRGBAf* value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetAmbientLight(*value);
}

} // namespace Mirel
