#pragma once

// Registration of the settings managers and assets for the tests of this folder.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/ProjectSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/TextAsset.h"
#include "tests/support/ManagerFixture.h"

namespace Mirel
{

inline void RegisterSettingsClasses()
{
    Object::SetMaxClassID(200);
    RegisterClassesForTest<PlayerSettings, QualitySettings, BuildSettings, TextAsset, ResourceManager>();
}

// Produces an object of T and destroys it at the end of the scope.
template <typename T>
class Made
{
public:
    Made()
        : m_Object(static_cast<T*>(Object::Produce(T::kClassID)))
    {
    }
    ~Made() { DestroySingleObject(m_Object); }
    Made(const Made&) = delete;
    Made& operator=(const Made&) = delete;
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    T* get() const { return m_Object; }

private:
    T* m_Object;
};

} // namespace Mirel
