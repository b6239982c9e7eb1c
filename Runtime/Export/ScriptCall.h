#pragma once

// Plain internal calls made from one engine function. A getter, a setter or
// a call that only forwards to its object is one line of the internal-call
// table; the template resolves the call's object, converts every argument and
// the result between their managed and engine forms, and applies the one
// null-argument policy:
//
//   MIREL_ICALL_METHOD("MirelEngine.Rigidbody::get_drag", Rigidbody, GetDrag),
//   MIREL_ICALL_METHOD("MirelEngine.Rigidbody::set_drag", Rigidbody, SetDrag),
//   MIREL_ICALL_GET_INTO("MirelEngine.Rigidbody::INTERNAL_get_velocity", Rigidbody, GetVelocity),
//   MIREL_ICALL_ARRAY_SET("MirelEngine.Mesh::set_normals", Mesh, SetNormals),
//   MIREL_ICALL_MANAGER("MirelEngine.Time::get_deltaTime", GetTimeManager, TimeManager, GetDeltaTime),
//   MIREL_ICALL_FUNCTION("MirelEngine.Camera::get_main", FindMainCamera),
//
// How values cross (engine type: managed form):
// - bool: a managed bool (one byte, true when non-zero);
// - numbers: themselves; enums: int;
// - a structure (vector, rotation, colour, matrix, bounds): an argument by
//   address, a result by value; a structure property getter
//   (MIREL_ICALL_GET_INTO) fills the out-address the runtime passes instead;
// - an engine object result (T*): its wrapper, null for none;
// - an engine object argument used at once (T*): the wrapper's object, null
//   for a null or dead wrapper (that is "none", not an error);
// - an engine object argument the engine stores (PPtr<T>): the wrapper's
//   instance ID, unresolved, 0 for null; a PPtr<T> result: the wrapper of
//   the object it names (loaded when needed), null for none;
// - text: a managed string (a null string is the empty text).
//
// The null policy of every internal call: a null or dead object where the
// call needs one, and a null array where the call needs one, raise
// NullReferenceException with an empty message (ScriptingObjectToObjectOrRaise,
// RequireManagedArray); an array the call may go without takes null as an
// empty array. The raise leaves the exception pending and the call returns
// at once.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"

#include <string>
#include <type_traits>

namespace Mirel
{

// A null array where a call needs one: raises NullReferenceException (empty
// message) and gives false.
bool RequireManagedArray(MonoArray* array);

// How an instance call finds its object: engine objects through their
// wrapper, raising NullReferenceException for a null or dead one. A managed
// class over a native record of its own specialises this next to its calls.
template <class Self>
struct ScriptSelf
{
    static Self* Resolve(MonoObject* wrapper) { return ScriptingObjectToObjectOrRaise<Self>(wrapper); }
};

namespace ScriptCallDetail
{

template <class T, class = void>
struct Value
{
    // Structures: by address in, by value out. Engine objects never cross as
    // values (a reference result or argument is written by hand).
    static_assert(!std::is_base_of<Object, T>::value, "engine objects cross as pointers");
    using Managed = const T*;
    using Result = T;
    static const T& In(const T* value) { return *value; }
    static T Out(const T& value) { return value; }
};

template <>
struct Value<void>
{
    using Result = void;
};

template <>
struct Value<bool>
{
    using Managed = MonoBoolean;
    using Result = MonoBoolean;
    static bool In(MonoBoolean value) { return value != 0; }
    static MonoBoolean Out(bool value) { return value ? 1 : 0; }
};

template <class T>
struct Value<T, std::enable_if_t<std::is_arithmetic<T>::value>>
{
    using Managed = T;
    using Result = T;
    static T In(T value) { return value; }
    static T Out(T value) { return value; }
};

template <class T>
struct Value<T, std::enable_if_t<std::is_enum<T>::value>>
{
    using Managed = int;
    using Result = int;
    static T In(int value) { return static_cast<T>(value); }
    static int Out(T value) { return static_cast<int>(value); }
};

template <class T>
struct Value<T*, std::enable_if_t<std::is_base_of<Object, T>::value>>
{
    using Managed = MonoObject*;
    using Result = MonoObject*;
    static T* In(MonoObject* wrapper) { return ScriptingObjectToObject<T>(wrapper); }
    static MonoObject* Out(T* object) { return GetManagedWrapper(object); }
};

template <class T>
struct Value<PPtr<T>>
{
    using Managed = MonoObject*;
    using Result = MonoObject*;
    static PPtr<T> In(MonoObject* wrapper) { return PPtr<T>(GetWrapperInstanceID(wrapper)); }
    static MonoObject* Out(PPtr<T> object) { return GetManagedWrapperForInstanceID(object.GetInstanceID()); }
};

template <>
struct Value<std::string>
{
    using Managed = MonoString*;
    using Result = MonoString*;
    static std::string In(MonoString* text) { return ConvertManagedString(text); }
    static MonoString* Out(const std::string& text) { return CreateManagedString(text); }
};

// A C-string argument points into the converted text, which lives until the
// engine call returns.
struct ConvertedText
{
    std::string text;
    operator const char*() const { return text.c_str(); }
};

template <>
struct Value<const char*>
{
    using Managed = MonoString*;
    using Result = MonoString*;
    static ConvertedText In(MonoString* text) { return ConvertedText{ConvertManagedString(text)}; }
    static MonoString* Out(const char* text) { return CreateManagedString(text ? text : ""); }
};

// Engine parameter and result types as the conversions see them.
template <class T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;
template <class T>
using ManagedArgument = typename Value<Plain<T>>::Managed;
template <class T>
using ManagedResult = typename Value<Plain<T>>::Result;

template <class Method>
struct MethodTraits;

#define MIREL_SCRIPT_CALL_METHOD_TRAITS(qualifiers)                                                                    \
    template <class C, class R, class... A>                                                                            \
    struct MethodTraits<R (C::*)(A...) qualifiers>                                                                     \
    {                                                                                                                  \
        using Return = R;                                                                                              \
        template <class Self, auto Method>                                                                             \
        struct Call                                                                                                    \
        {                                                                                                              \
            static ManagedResult<R> Invoke(MonoObject* self, ManagedArgument<A>... arguments)                          \
            {                                                                                                          \
                Self* object = ScriptSelf<Self>::Resolve(self);                                                        \
                if constexpr (std::is_void<R>::value)                                                                  \
                {                                                                                                      \
                    if (object)                                                                                        \
                        (object->*Method)(Value<Plain<A>>::In(arguments)...);                                          \
                }                                                                                                      \
                else                                                                                                   \
                {                                                                                                      \
                    if (!object)                                                                                       \
                        return ManagedResult<R>{};                                                                     \
                    return Value<Plain<R>>::Out((object->*Method)(Value<Plain<A>>::In(arguments)...));                 \
                }                                                                                                      \
            }                                                                                                          \
        };                                                                                                             \
        template <auto GetManager, auto Method>                                                                        \
        struct ManagerCall                                                                                             \
        {                                                                                                              \
            static ManagedResult<R> Invoke(ManagedArgument<A>... arguments)                                            \
            {                                                                                                          \
                auto* manager = GetManager();                                                                          \
                if constexpr (std::is_void<R>::value)                                                                  \
                {                                                                                                      \
                    if (manager)                                                                                       \
                        (manager->*Method)(Value<Plain<A>>::In(arguments)...);                                         \
                }                                                                                                      \
                else                                                                                                   \
                {                                                                                                      \
                    if (!manager)                                                                                      \
                        return ManagedResult<R>{};                                                                     \
                    return Value<Plain<R>>::Out((manager->*Method)(Value<Plain<A>>::In(arguments)...));                \
                }                                                                                                      \
            }                                                                                                          \
        };                                                                                                             \
    };

MIREL_SCRIPT_CALL_METHOD_TRAITS()
MIREL_SCRIPT_CALL_METHOD_TRAITS(const)
#undef MIREL_SCRIPT_CALL_METHOD_TRAITS

template <auto Function, class Type = decltype(Function)>
struct FunctionCall;

template <auto Function, class R, class... A>
struct FunctionCall<Function, R (*)(A...)>
{
    static ManagedResult<R> Invoke(ManagedArgument<A>... arguments)
    {
        if constexpr (std::is_void<R>::value)
            Function(Value<Plain<A>>::In(arguments)...);
        else
            return Value<Plain<R>>::Out(Function(Value<Plain<A>>::In(arguments)...));
    }
};

} // namespace ScriptCallDetail

// An instance call that forwards to a member function of Self (declared in
// Self or a base): resolves the object, converts, calls, converts back.
template <class Self, auto Method>
struct ScriptMethod : ScriptCallDetail::MethodTraits<decltype(Method)>::template Call<Self, Method>
{
};

// A structure property getter: fills the out-address with the member
// function's result.
template <class Self, auto Method>
struct ScriptGetInto
{
    using Result = ScriptCallDetail::Plain<typename ScriptCallDetail::MethodTraits<decltype(Method)>::Return>;
    static void Invoke(MonoObject* self, Result* value)
    {
        if (Self* object = ScriptSelf<Self>::Resolve(self))
            *value = (object->*Method)();
    }
};

// A static call that forwards to a member function of a global manager
// (GetManager gives it, or null before it exists: then a setter does
// nothing and a getter gives zero, false or null).
template <auto GetManager, auto Method>
struct ScriptManagerCall : ScriptCallDetail::MethodTraits<decltype(Method)>::template ManagerCall<GetManager, Method>
{
};

// A structure property getter of a global manager; zero before it exists.
template <auto GetManager, auto Method>
struct ScriptManagerGetInto
{
    using Result = ScriptCallDetail::Plain<typename ScriptCallDetail::MethodTraits<decltype(Method)>::Return>;
    static void Invoke(Result* value)
    {
        auto* manager = GetManager();
        *value = manager ? Result((manager->*Method)()) : Result();
    }
};

// Managed arrays of engine values. The element's managed class comes from
// the engine's managed class table (defined for the element types that
// scripts exchange as arrays).
template <class Element>
MonoClass* ManagedArrayElementClass();

struct BoneInfluence;
class Matrix4x4f;
struct Vector2f;
struct Vector3f;
struct Vector4f;
template <>
MonoClass* ManagedArrayElementClass<Vector2f>();
template <>
MonoClass* ManagedArrayElementClass<Vector3f>();
template <>
MonoClass* ManagedArrayElementClass<Vector4f>();
template <>
MonoClass* ManagedArrayElementClass<Matrix4x4f>();
template <>
MonoClass* ManagedArrayElementClass<BoneInfluence>();

// An array property getter: a new managed array with a copy of the member
// function's std::vector (an empty array for an empty one, never null).
template <class Self, auto Method>
struct ScriptArrayGet
{
    using Element =
        typename ScriptCallDetail::Plain<typename ScriptCallDetail::MethodTraits<decltype(Method)>::Return>::value_type;
    static MonoArray* Invoke(MonoObject* self)
    {
        Self* object = ScriptSelf<Self>::Resolve(self);
        if (!object)
            return nullptr;
        const auto& values = (object->*Method)();
        return CreateManagedArrayFromMemory(values.data(), int(values.size()), ManagedArrayElementClass<Element>());
    }
};

// An array property setter of a member function taking (first element,
// count). Where the array is required, null raises NullReferenceException;
// otherwise null, like an empty array, is passed on as a count of 0 (which
// removes an optional channel).
template <class Self, auto Method, bool Required, class Type = decltype(Method)>
struct ScriptArraySet;

template <class Self, auto Method, bool Required, class C, class R, class Element>
struct ScriptArraySet<Self, Method, Required, R (C::*)(const Element*, int)>
{
    static void Invoke(MonoObject* self, MonoArray* value)
    {
        Self* object = ScriptSelf<Self>::Resolve(self);
        if (!object || (Required && !RequireManagedArray(value)))
            return;
        (object->*Method)(GetManagedArrayElements<Element>(value), GetManagedArrayLength(value));
    }
};

// A static call that forwards to a free function.
template <auto Function>
struct ScriptFunction : ScriptCallDetail::FunctionCall<Function>
{
};

} // namespace Mirel

// Table entries of the forms above.
#define MIREL_ICALL_METHOD(name, Self, method)                                                                         \
    {                                                                                                                  \
        name, reinterpret_cast<const void*>(&::Mirel::ScriptMethod<Self, &Self::method>::Invoke)                       \
    }
#define MIREL_ICALL_GET_INTO(name, Self, method)                                                                       \
    {                                                                                                                  \
        name, reinterpret_cast<const void*>(&::Mirel::ScriptGetInto<Self, &Self::method>::Invoke)                      \
    }
#define MIREL_ICALL_ARRAY_GET(name, Self, method)                                                                      \
    {                                                                                                                  \
        name, reinterpret_cast<const void*>(&::Mirel::ScriptArrayGet<Self, &Self::method>::Invoke)                     \
    }
#define MIREL_ICALL_ARRAY_SET(name, Self, method)                                                                      \
    {                                                                                                                  \
        name, reinterpret_cast<const void*>(&::Mirel::ScriptArraySet<Self, &Self::method, false>::Invoke)              \
    }
#define MIREL_ICALL_ARRAY_SET_REQUIRED(name, Self, method)                                                             \
    {                                                                                                                  \
        name, reinterpret_cast<const void*>(&::Mirel::ScriptArraySet<Self, &Self::method, true>::Invoke)               \
    }
#define MIREL_ICALL_MANAGER(name, getManager, Manager, method)                                                         \
    {                                                                                                                  \
        name, reinterpret_cast<const void*>(&::Mirel::ScriptManagerCall<&getManager, &Manager::method>::Invoke)        \
    }
#define MIREL_ICALL_MANAGER_GET_INTO(name, getManager, Manager, method)                                                \
    {                                                                                                                  \
        name, reinterpret_cast<const void*>(&::Mirel::ScriptManagerGetInto<&getManager, &Manager::method>::Invoke)     \
    }
#define MIREL_ICALL_FUNCTION(name, function)                                                                           \
    {                                                                                                                  \
        name, reinterpret_cast<const void*>(&::Mirel::ScriptFunction<&function>::Invoke)                               \
    }
