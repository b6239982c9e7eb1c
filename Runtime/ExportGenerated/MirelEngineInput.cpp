#include "Runtime/ExportGenerated/MirelEngineInput.h"

#include "Runtime/Mono/MonoUtility.h"

namespace Mirel
{

int Input_Get_Custom_PropTouchCount()
{
    return GetTouchCount();
}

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
