#pragma once

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace Mirel
{

// A small object of the usual shape: a flag, a few numbers, a reference.
class BenchmarkObject : public EditorExtension
{
    MIREL_DECLARE_OBJECT(BenchmarkObject, EditorExtension, 194)
    MIREL_DECLARE_TRANSFER()

    BenchmarkObject(BaseAllocator* allocator, ObjectCreationMode mode)
        : EditorExtension(allocator, mode)
    {
    }

    bool m_Enabled = true;
    int m_Layer = 3;
    float m_X = 1.0f, m_Y = 2.0f, m_Z = 3.0f;
    PPtr<Object> m_Target;
};

void RegisterBenchmarkClasses();

} // namespace Mirel
