/*
 * Defines the one shared gGraphicsSeams object and stores the folder hooks in it, replacing the
 * whole set at once.
 */
#include "Runtime/Graphics/GraphicsSeams.h"

#include "Runtime/Utilities/SeamRegistry.h"

namespace Mirel
{

GraphicsSeams gGraphicsSeams;

void SetGraphicsFolderHooks(const GraphicsFolderHooks& hooks)
{
    gGraphicsSeams.folderHooks = hooks;
    SeamRegistry::Note("SetGraphicsFolderHooks", hooks);
}

} // namespace Mirel
