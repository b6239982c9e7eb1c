#pragma once

// MirelEngine.WWW: the managed handle of a download. The object holds one
// reference on the download from InitWWW until DestroyWWW.

#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

void WWW_CUSTOM_InitWWW(MonoObject* self, MonoString* url, MonoArray* postData, MonoArray* headers);
void WWW_CUSTOM_DestroyWWW(MonoObject* self, MonoBoolean cancel);
MonoBoolean WWW_Get_Custom_PropIsDone(MonoObject* self);
MonoString* WWW_Get_Custom_PropError(MonoObject* self);
MonoArray* WWW_Get_Custom_PropBytes(MonoObject* self);
MonoString* WWW_Get_Custom_PropResponseHeadersString(MonoObject* self);

} // namespace Mirel
