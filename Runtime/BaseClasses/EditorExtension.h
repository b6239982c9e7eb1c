#pragma once

#include "Runtime/BaseClasses/BaseObject.h"

namespace Mirel
{

// The base of game objects, components and named assets.
class EditorExtension : public Object
{
    MIREL_DECLARE_OBJECT(EditorExtension, Object, kEditorExtensionClassID)

    EditorExtension(BaseAllocator* allocator, ObjectCreationMode mode)
        : Object(allocator, mode)
    {
    }
};

} // namespace Mirel
