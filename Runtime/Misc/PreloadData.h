#pragma once

// The preload table of a shared-assets file (its local identifier 1): the
// assets a level needs read before the level itself.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <vector>

namespace Mirel
{

class PreloadData : public NamedObject
{
    MIREL_DECLARE_OBJECT(PreloadData, NamedObject, kPreloadDataClassID)
    MIREL_DECLARE_TRANSFER()

    PreloadData(BaseAllocator* allocator, ObjectCreationMode mode)
        : NamedObject(allocator, mode)
    {
    }

    std::vector<PPtr<Object>> m_Assets;
};

} // namespace Mirel
