#pragma once

#include "Runtime/Utilities/BaseAllocator.h"

#include <new>

namespace Mirel
{

template <typename T>
Object* ProduceHelper(BaseAllocator* allocator, ObjectCreationMode mode)
{
    if constexpr (T::kIsAbstract)
    {
        return nullptr;
    }
    else
    {
        void* memory = allocator->Allocate(sizeof(T));
        if (!memory)
            return nullptr;
        return ::new (memory) T(allocator, mode);
    }
}

template <typename T>
void RegisterClassInfoFor()
{
    static_assert(std::is_same<typename T::ThisType, T>::value,
                  "a registered class declares itself with MIREL_DECLARE_OBJECT");
    static_assert(std::is_base_of<typename T::Super, T>::value && !std::is_same<typename T::Super, T>::value,
                  "the declared base must be a real base class");
    static_assert(T::kClassID != T::Super::kClassID, "a class needs a class ID of its own");
    if (Object::ClassIDToRTTI(T::Super::kClassID) == nullptr)
        T::Super::RegisterClassInfo();
    Object::RegisterClass(T::kClassID, T::Super::kClassID, T::GetClassStringStatic(), int(sizeof(T)),
                          T::kIsAbstract ? nullptr : &ProduceHelper<T>, T::kIsAbstract);
}

} // namespace Mirel
