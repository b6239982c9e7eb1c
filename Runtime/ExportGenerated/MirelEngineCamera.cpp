#include "Runtime/ExportGenerated/MirelEngineCamera.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace Mirel
{

MonoObject* Camera_Get_Custom_PropMain()
{
    return GetManagedWrapper(FindMainCamera());
}

} // namespace Mirel
