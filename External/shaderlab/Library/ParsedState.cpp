/*
 * Gives the four fog settings of a new state their property IDs; other members keep their declared
 * defaults.
 */
#include "External/shaderlab/Library/ParsedState.h"

#include "External/shaderlab/Library/FastPropertyName.h"

namespace Mirel
{

ParsedState::ParsedState()
{
    fogStart.id = GetPropertyID("mirel_FogStart");
    fogEnd.id = GetPropertyID("mirel_FogEnd");
    fogDensity.id = GetPropertyID("mirel_FogDensity");
    fogColor.id = GetPropertyID("mirel_FogColor");
}

} // namespace Mirel
