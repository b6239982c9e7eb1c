#include "Runtime/ExportGenerated/MirelEngineInput.h"

#include "Runtime/Mono/MonoUtility.h"

namespace Mirel
{

TouchRecord Input_CUSTOM_GetTouch(int index)
{
    TouchRecord touch{};
    if (index < 0 || index >= GetTouchCount())
    {
        RaiseMirelException("Index out of bounds.");
        return touch;
    }
    if (!GetTouch(index, touch))
        RaiseMirelException("Internal error.");
    return touch;
}

} // namespace Mirel
