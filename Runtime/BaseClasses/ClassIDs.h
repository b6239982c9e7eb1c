/*
 * Expands one macro list into two views of the same data: a compile-time constant for each engine
 * class and a constexpr table from names to numbers. As both come from MIREL_ENGINE_CLASS_IDS, a
 * class cannot have one ID in its constant and another in the table. The functions work on the
 * table alone: IsEngineClassIDOf gets the number from EngineClassIDForName, which walks the rows
 * and compares names with ClassNamesEqual. They are constexpr, so the whole chain can run inside a
 * static assertion, and there is no mutable state.
 */
#pragma once

// The engine's class IDs: the number under which each engine class is
// registered, and under which serialized files name the class of every object
// they hold. They are persistent: a number never changes once files carry it.
//
// Code that names an engine class by number uses the constant from here
// (kTransformClassID, kMonoBehaviourClassID, ...), never a literal of its own.
// A class declares its ID with MIREL_DECLARE_OBJECT, which checks at compile
// time that a class bearing the name of an engine class carries that class's
// ID. A new engine class adds its line to MIREL_ENGINE_CLASS_IDS.

namespace Mirel
{

// One line per engine class: the registered name, then the class ID.
#define MIREL_ENGINE_CLASS_IDS(CLASS)                                                                                  \
    CLASS(Object, 0)                                                                                                   \
    CLASS(GameObject, 1)                                                                                               \
    CLASS(Component, 2)                                                                                                \
    CLASS(LevelGameManager, 3)                                                                                         \
    CLASS(Transform, 4)                                                                                                \
    CLASS(TimeManager, 5)                                                                                              \
    CLASS(GlobalGameManager, 6)                                                                                        \
    CLASS(Behaviour, 8)                                                                                                \
    CLASS(GameManager, 9)                                                                                              \
    CLASS(AudioManager, 11)                                                                                            \
    CLASS(InputManager, 13)                                                                                            \
    CLASS(EditorExtension, 18)                                                                                         \
    CLASS(Camera, 20)                                                                                                  \
    CLASS(Material, 21)                                                                                                \
    CLASS(MeshRenderer, 23)                                                                                            \
    CLASS(Renderer, 25)                                                                                                \
    CLASS(Texture, 27)                                                                                                 \
    CLASS(Texture2D, 28)                                                                                               \
    CLASS(Scene, 29)                                                                                                   \
    CLASS(RenderManager, 30)                                                                                           \
    CLASS(MeshFilter, 33)                                                                                              \
    CLASS(Mesh, 43)                                                                                                    \
    CLASS(QualitySettings, 47)                                                                                         \
    CLASS(Shader, 48)                                                                                                  \
    CLASS(TextAsset, 49)                                                                                               \
    CLASS(NotificationManager, 52)                                                                                     \
    CLASS(Rigidbody, 54)                                                                                               \
    CLASS(PhysicsManager, 55)                                                                                          \
    CLASS(Collider, 56)                                                                                                \
    CLASS(Joint, 57)                                                                                                   \
    CLASS(HingeJoint, 59)                                                                                              \
    CLASS(BoxCollider, 65)                                                                                             \
    CLASS(AnimationManager, 71)                                                                                        \
    CLASS(AnimationClip, 74)                                                                                           \
    CLASS(ConstantForce, 75)                                                                                           \
    CLASS(TagManager, 78)                                                                                              \
    CLASS(AudioListener, 81)                                                                                           \
    CLASS(AudioSource, 82)                                                                                             \
    CLASS(AudioClip, 83)                                                                                               \
    CLASS(RenderTexture, 84)                                                                                           \
    CLASS(ParticleEmitter, 88)                                                                                         \
    CLASS(Cubemap, 89)                                                                                                 \
    CLASS(GUILayer, 92)                                                                                                \
    CLASS(ScriptMapper, 94)                                                                                            \
    CLASS(DelayedCallManager, 98)                                                                                      \
    CLASS(RenderSettings, 104)                                                                                         \
    CLASS(Light, 108)                                                                                                  \
    CLASS(Animation, 111)                                                                                              \
    CLASS(MonoBehaviour, 114)                                                                                          \
    CLASS(MonoScript, 115)                                                                                             \
    CLASS(MonoManager, 116)                                                                                            \
    CLASS(Texture3D, 117)                                                                                              \
    CLASS(Flare, 121)                                                                                                  \
    CLASS(FlareLayer, 124)                                                                                             \
    CLASS(HaloManager, 127)                                                                                            \
    CLASS(Font, 128)                                                                                                   \
    CLASS(PlayerSettings, 129)                                                                                         \
    CLASS(NamedObject, 130)                                                                                            \
    CLASS(GUITexture, 131)                                                                                             \
    CLASS(GUIText, 132)                                                                                                \
    CLASS(GUIElement, 133)                                                                                             \
    CLASS(PhysicMaterial, 134)                                                                                         \
    CLASS(FixedJoint, 138)                                                                                             \
    CLASS(BuildSettings, 141)                                                                                          \
    CLASS(AssetBundle, 142)                                                                                            \
    CLASS(CharacterController, 143)                                                                                    \
    CLASS(SpringJoint, 145)                                                                                            \
    CLASS(ResourceManager, 147)                                                                                        \
    CLASS(NetworkView, 148)                                                                                            \
    CLASS(NetworkManager, 149)                                                                                         \
    CLASS(PreloadData, 150)                                                                                            \
    CLASS(MasterServerInterface, 155)                                                                                  \
    CLASS(LightmapSettings, 157)                                                                                       \
    CLASS(AudioReverbZone, 167)                                                                                        \
    CLASS(AudioLowPassFilter, 169)                                                                                     \
    CLASS(AudioBehaviour, 180)                                                                                         \
    CLASS(AudioFilter, 181)

// Pastes the name between k and ClassID, so CLASS(Transform, 4) becomes constexpr int
// kTransformClassID = 4. Constants of this kind have internal linkage, so many source files can
// include the header without clashing definitions. A name listed twice would define its constant
// twice and stop the build, but two names with the same number would still expand without an error
// here, so a new row needs a number that no other row has.
#define MIREL_CLASS_ID_CONSTANT(Name, ID) constexpr int k##Name##ClassID = ID;
// The list takes the name of a macro and applies it to every row, so this one line writes all the
// constants. The helper macro is undefined straight afterwards, while MIREL_ENGINE_CLASS_IDS has
// to stay defined because the table below expands it again.
MIREL_ENGINE_CLASS_IDS(MIREL_CLASS_ID_CONSTANT)
#undef MIREL_CLASS_ID_CONSTANT

struct EngineClassID
{
    // Points at a string literal that the # operator makes from the listed name, such as
    // "Transform", without the k and ClassID of the constant. It lasts as long as the program and
    // must not be freed.
    const char* name;
    // Zero is a real ID, that of Object, so code that tests for a missing class has to compare
    // with -1 and not treat 0 as none.
    int classID;
};

// The whole table, in ascending class ID.
constexpr EngineClassID kEngineClassIDs[] = {
#define MIREL_CLASS_ID_ENTRY(Name, ID) {#Name, ID},
    MIREL_ENGINE_CLASS_IDS(MIREL_CLASS_ID_ENTRY)
#undef MIREL_CLASS_ID_ENTRY
};

// Compares the characters, since == on the pointers would compare addresses. std::strcmp is not
// constexpr and so could not serve callers that run at compile time. Both arguments must be
// non-null and null-terminated, and case counts: "transform" does not equal "Transform".
constexpr bool ClassNamesEqual(const char* a, const char* b)
{
    // Testing only a for its terminator is enough. If b ends first, its '\0' differs from the
    // current character of a and the second condition fails, so neither pointer runs past the end
    // of its string.
    while (*a != '\0' && *a == *b)
    {
        // Both pointers advance in step, so they stand at the same offset and everything before it
        // has already matched.
        ++a;
        ++b;
    }
    // The loop also stops when a is merely the beginning of b, so the final characters decide.
    // "Texture" against "Texture2D" stops after seven characters with '\0' against '2' and gives
    // false; "Mesh" against "Mesh" stops with '\0' on both sides and gives true.
    return *a == *b;
}

// The class ID of the engine class of that name, or -1 when the engine has
// no class of that name.
constexpr int EngineClassIDForName(const char* name)
{
    // Walks the rows in order and returns at the first match: "Component" is found on the third
    // row, after Object and GameObject, and gives 2. The rows are sorted by ID and not by name, so
    // a binary search on the name would not work. A call at run time can cost a string comparison
    // for every row.
    for (const EngineClassID& entry : kEngineClassIDs)
    {
        if (ClassNamesEqual(entry.name, name))
            return entry.classID;
    }
    // No listed ID is negative, so -1 cannot be mistaken for a row. New rows have to keep to that,
    // or IsEngineClassIDOf would take a listed class for one the engine does not have.
    return -1;
}

// False only for a class that bears an engine class's name under another ID.
constexpr bool IsEngineClassIDOf(const char* name, int classID)
{
    const int engineClassID = EngineClassIDForName(name);
    // Only the name is looked up, never the number. ("Camera", 20) finds 20 and passes; ("Camera",
    // 21) finds 20 and fails; a class named "Spinner" with ID 21 finds -1 and passes, although 21
    // is Material's number. Without the test for -1, classes outside the list would be refused.
    return engineClassID == -1 || engineClassID == classID;
}

} // namespace Mirel
