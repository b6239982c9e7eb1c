#include "Runtime/GfxDevice/GfxDeviceNull.h"

namespace Mirel
{

GfxDevice* CreateGfxDeviceNull()
{
    return new GfxDeviceNull();
}

} // namespace Mirel
