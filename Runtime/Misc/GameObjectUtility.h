#pragma once

// The rules components follow on a game object (which classes need which,
// which may appear more than once), the checked add, game objects made from
// component names and the five primitives; immediate destruction under the
// rules that keep a game object consistent, and queries over game objects.

#include "Runtime/BaseClasses/ScriptComponentBridge.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Mirel
{

class Component;
class GameObject;
class Object;
struct MessageData;
class MessageIdentifier;

// --- requirements and adding ---

// The classes a component class requires, ascending; empty for an unknown
// class. The tables are built on the first query from the registered classes.
const std::set<int>& GetRequiredComponents(int classID);
// Exact class ID: a class derived from one allowed twice is not.
bool IsComponentAllowedMultipleTimes(int classID);

// The checked add: adds missing required components first, checks a script
// before a script component gets it. Null on refusal, with the reason in
// error when given; refusals of required components are logged.
Component* AddComponentByClassID(GameObject& gameObject, int classID, Object* script, std::string* error);
// A class name (an optional "MirelEngine." prefix is dropped) or a script class name.
Component* AddComponentByClassName(GameObject& gameObject, const char* name, std::string* error);
// Adds each name of the null-terminated list in order; a refusal is logged
// and the next name follows.
void AddComponentsByName(GameObject& gameObject, const char* const* names);
// A new active game object with the named components; the list ends with null.
GameObject* CreateGameObjectWithComponents(const char* name, ...) __attribute__((sentinel));

enum PrimitiveType
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
};
// Null for a type outside 0..4.
GameObject* CreatePrimitive(int type);

// What a primitive needs of the resources, mesh filters and renderers; the
// player installs them. A missing hook leaves that part out.
struct PrimitiveHooks
{
    // A built-in resource by class and name; null when there is none.
    Object* (*getBuiltinResource)(int classID, const char* name) = nullptr;
    void (*setSharedMesh)(Component& meshFilter, Object* mesh) = nullptr;
    void (*setMaterial)(Component& renderer, int index, Object* material) = nullptr;
};
void SetPrimitiveHooks(const PrimitiveHooks& hooks);

// Whether the component's managed class (its script's for a script
// component) is the class or derives from it; false when either is null.
bool IsComponentOfManagedClass(Component& component, ScriptingClassPtr managedClass);
// Reset, ResetFromContext, AwakeObject (0).
void SmartReset(Object& object);

// --- destruction ---

// Whether the component may be removed from its game object; text receives
// the reason (empty when it may).
bool CanRemoveComponent(Component& component, std::string* text);
// Destroys the object at once unless a rule forbids it (logged).
void DestroyObjectHighLevel(Object* object, bool skipDependencyCheck = false);
// Destroys the game object, its components and its whole transform subtree.
void DestroyGameObjectImmediate(GameObject& gameObject);

// --- queries ---

// The game objects of the transform's direct children, in child order, by
// instance ID (each loaded if it is not yet in memory); empty without a
// transform.
std::vector<int> ChildGameObjectIDs(GameObject& gameObject);

GameObject* FindGameObjectWithTag(uint16_t tag);
void FindGameObjectsWithTag(uint16_t tag, std::vector<GameObject*>& out);
// The first enabled camera (IsComponentEnabled) on an active game object
// tagged "MainCamera".
Component* FindMainCamera();

// Delivers the message to every active game object, in ascending instance
// ID, skipping those that an earlier receiver destroyed or deactivated.
void SendMessageToAllGameObjects(const MessageIdentifier& message, MessageData& data);

Component* FindScriptComponentByClass(GameObject& gameObject, int classID, Object* script);
// "<script name> (Script)" for a script component with a script, else the class name.
std::string GetComponentDescription(Component& component);
// "null", or "<name> (<type name>)".
std::string GetObjectDescription(Object* object);

} // namespace Mirel
