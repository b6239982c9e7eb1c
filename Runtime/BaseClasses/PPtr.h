#pragma once

#include "Runtime/BaseClasses/BaseObject.h"

#include <cstdint>

namespace Mirel
{

// Dereferences an instance ID the way a persistent reference does: 0 gives
// null; an object in the map is returned with no side effect; otherwise a
// file object is loaded (runtime IDs that are not in the map give null).
// Main thread only: takes no lock.
inline Object* PPtrToObject(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* object = Object::LookupInstanceIDNoLock(instanceID))
        return object;
    return Object::LoadObjectByInstanceID(instanceID);
}

// The object cast to T, or null when it is not a T.
template <typename T>
T* ObjectCast(Object* object)
{
    if (!object || !Object::IsClassIDDerivedFromChecked(object->GetClassIDVirtual(), T::kClassID))
        return nullptr;
    return static_cast<T*>(object);
}

// The class name that a reference's type-tree node shows ("PPtr<" + name +
// ">"): the class's own name. A class that the layers below it may only
// declare, not include, gives its name here, so that their records can hold
// references to it.
template <typename T>
struct PPtrClassName
{
    static const char* Get() { return T::GetClassStringStatic(); }
};
class MonoScript;
template <>
struct PPtrClassName<MonoScript>
{
    static const char* Get() { return "MonoScript"; }
};

// A persistent object reference: an instance ID in memory, a file and path
// ID on disk.
template <typename T>
class PPtr
{
public:
    PPtr()
        : m_InstanceID(0)
    {
    }
    explicit PPtr(int instanceID)
        : m_InstanceID(instanceID)
    {
    }
    PPtr(const T* object)
        : m_InstanceID(object ? object->GetInstanceID() : 0)
    {
    }

    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }

    operator T*() const { return ObjectCast<T>(PPtrToObject(m_InstanceID)); }
    T* operator->() const { return *this; }
    T& operator*() const { return *static_cast<T*>(*this); }

    bool IsNull() const { return static_cast<T*>(*this) == nullptr; }
    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }
    bool operator<(const PPtr& other) const { return m_InstanceID < other.m_InstanceID; }

private:
    int m_InstanceID;
};

// One word that holds null, a pointer to the object (low bit 0), or an
// instance ID with its low bit set, resolved on first use. Instance IDs are
// even, so the low bit is free.
template <typename T>
class LazyPtr
{
public:
    LazyPtr()
        : m_Word(0)
    {
    }
    LazyPtr(T* object)
        : m_Word(reinterpret_cast<uintptr_t>(object))
    {
    }

    static LazyPtr FromInstanceID(int instanceID)
    {
        LazyPtr ptr;
        ptr.SetInstanceID(instanceID);
        return ptr;
    }

    // Resolves the word on first use; the result (pointer or null) replaces it.
    T* Get()
    {
        if (m_Word & 1)
        {
            int instanceID = int(intptr_t(m_Word & ~uintptr_t(1)));
            T* object = ObjectCast<T>(PPtrToObject(instanceID));
            m_Word = reinterpret_cast<uintptr_t>(object);
            return object;
        }
        return reinterpret_cast<T*>(m_Word);
    }

    int GetInstanceID() const
    {
        if (m_Word == 0 || (m_Word & 1))
            return int(intptr_t(m_Word & ~uintptr_t(1)));
        return reinterpret_cast<T*>(m_Word)->GetInstanceID();
    }

    // An unresolved reference to the object with this ID (0 for null).
    void SetInstanceID(int instanceID) { m_Word = instanceID == 0 ? 0 : (uintptr_t(intptr_t(instanceID)) | 1); }

    bool IsResolved() const { return (m_Word & 1) == 0; }
    uintptr_t GetWord() const { return m_Word; }

    T* operator->() { return Get(); }
    operator T*() { return Get(); }

private:
    uintptr_t m_Word;
};

} // namespace Mirel
