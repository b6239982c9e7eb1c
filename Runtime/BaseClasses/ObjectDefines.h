#pragma once

#include "Runtime/BaseClasses/ClassIDs.h"

// Declares an engine class for the class registry. Put it first in the class
// body; what follows it is public.
//   class Transform : public Component { MIREL_DECLARE_OBJECT(Transform, Component, kTransformClassID) ... };
// Registering a class that did not declare itself (and so would inherit its
// base's class ID) fails to compile, and so does a class that bears the name
// of an engine class under an ID other than that class's (ClassIDs.h).
#define MIREL_DECLARE_OBJECT_IMPL(Class, Base, ID, Abstract)                                                           \
public:                                                                                                                \
    static_assert(::Mirel::IsEngineClassIDOf(#Class, ID),                                                              \
                  #Class " is an engine class: declare it with its ID from Runtime/BaseClasses/ClassIDs.h");           \
    typedef Class ThisType;                                                                                            \
    typedef Base Super;                                                                                                \
    static constexpr int kClassID = ID;                                                                                \
    static constexpr bool kIsAbstract = Abstract;                                                                      \
    static const char* GetClassStringStatic()                                                                          \
    {                                                                                                                  \
        return #Class;                                                                                                 \
    }                                                                                                                  \
    static void RegisterClassInfo()                                                                                    \
    {                                                                                                                  \
        ::Mirel::RegisterClassInfoFor<Class>();                                                                        \
    }                                                                                                                  \
    int GetClassIDVirtual() const override                                                                             \
    {                                                                                                                  \
        return ID;                                                                                                     \
    }

#define MIREL_DECLARE_OBJECT(Class, Base, ID) MIREL_DECLARE_OBJECT_IMPL(Class, Base, ID, false)
#define MIREL_DECLARE_ABSTRACT_OBJECT(Class, Base, ID) MIREL_DECLARE_OBJECT_IMPL(Class, Base, ID, true)
