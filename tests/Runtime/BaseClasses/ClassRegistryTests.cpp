// The class registry: registration order, the class-ID bound, the
// derived-from matrix and name lookups, over the engine's own class table.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tests/support/EngineTestReset.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <utility>

using namespace Mirel;

namespace
{

// The rows serve twice: the tests register classes from them and then check the registry's answers
// against the same rows.
struct ClassEntry
{
    int classID;
    const char* name;
    // A value of -1 marks the root. Since 0 is a real base, Object, code that asks whether a class
    // has a base must test for >= 0 and not for non-zero.
    int baseClassID;
    bool isAbstract;
};

// The engine's class table: IDs are the persistent type numbers of serialized files.
const ClassEntry kEngineClasses[] = {
    {0, "Object", -1, true},
    {1, "GameObject", 18, false},
    {2, "Component", 18, false},
    {3, "LevelGameManager", 9, true},
    {4, "Transform", 2, false},
    {5, "TimeManager", 6, false},
    {6, "GlobalGameManager", 9, true},
    {8, "Behaviour", 2, true},
    {9, "GameManager", 0, true},
    {11, "AudioManager", 6, false},
    {13, "InputManager", 6, false},
    {18, "EditorExtension", 0, false},
    {20, "Camera", 8, false},
    {21, "Material", 130, false},
    {23, "MeshRenderer", 25, false},
    {25, "Renderer", 2, true},
    {27, "Texture", 130, true},
    {28, "Texture2D", 27, false},
    {29, "Scene", 3, false},
    {30, "RenderManager", 6, false},
    {33, "MeshFilter", 2, false},
    {43, "Mesh", 130, false},
    {47, "QualitySettings", 6, false},
    {48, "Shader", 49, false},
    {49, "TextAsset", 130, false},
    {52, "NotificationManager", 6, false},
    {54, "Rigidbody", 2, false},
    {55, "PhysicsManager", 6, false},
    {56, "Collider", 2, true},
    {57, "Joint", 2, true},
    {59, "HingeJoint", 57, false},
    {65, "BoxCollider", 56, false},
    {71, "AnimationManager", 6, false},
    {74, "AnimationClip", 130, false},
    {75, "ConstantForce", 8, false},
    {78, "TagManager", 6, false},
    {81, "AudioListener", 180, false},
    {82, "AudioSource", 180, false},
    {83, "AudioClip", 130, false},
    {84, "RenderTexture", 27, false},
    {88, "ParticleEmitter", 2, true},
    {89, "Cubemap", 28, false},
    {92, "GUILayer", 8, false},
    {94, "ScriptMapper", 6, false},
    {98, "DelayedCallManager", 6, false},
    {104, "RenderSettings", 3, false},
    {108, "Light", 8, false},
    {111, "Animation", 8, false},
    {114, "MonoBehaviour", 8, false},
    {115, "MonoScript", 49, false},
    {116, "MonoManager", 6, false},
    {117, "Texture3D", 27, false},
    {121, "Flare", 130, false},
    {124, "FlareLayer", 8, false},
    {127, "HaloManager", 3, false},
    {128, "Font", 130, false},
    {129, "PlayerSettings", 6, false},
    {130, "NamedObject", 18, true},
    {131, "GUITexture", 133, false},
    {132, "GUIText", 133, false},
    {133, "GUIElement", 8, true},
    {134, "PhysicMaterial", 130, false},
    {138, "FixedJoint", 57, false},
    {141, "BuildSettings", 6, false},
    {142, "AssetBundle", 130, false},
    {143, "CharacterController", 56, false},
    {145, "SpringJoint", 57, false},
    {147, "ResourceManager", 6, false},
    {148, "NetworkView", 8, false},
    {149, "NetworkManager", 6, false},
    {150, "PreloadData", 130, false},
    {155, "MasterServerInterface", 6, false},
    {157, "LightmapSettings", 3, false},
    {167, "AudioReverbZone", 8, false},
    {169, "AudioLowPassFilter", 181, false},
    {180, "AudioBehaviour", 8, true},
    {181, "AudioFilter", 8, true},
};
constexpr size_t kEngineClassCount = sizeof(kEngineClasses) / sizeof(kEngineClasses[0]);

// IDs in the order in which RegisterEntry really registered them. RegisterEngineClassTable clears
// it first, so it describes the latest run only.
std::vector<int> gRegistrationOrder;

// A linear scan that gives null for an ID without a row. RegisterEntry dereferences the result
// unchecked, so each baseClassID of 0 or more in the table needs a row of its own.
const ClassEntry* FindEntry(int classID)
{
    for (const ClassEntry& entry : kEngineClasses)
    {
        if (entry.classID == classID)
            return &entry;
    }
    return nullptr;
}

// What a class's register function does: its base first, then itself.
void RegisterEntry(const ClassEntry& entry)
{
    // The recursion climbs until it meets a registered base or the root, and registers on the way
    // back. If Cubemap (89) comes first, it climbs 28, 27, 130, 18, 0 and registers 0, 18, 130,
    // 27, 28, 89.
    if (entry.baseClassID >= 0 && !Object::ClassIDToRTTI(entry.baseClassID))
        RegisterEntry(*FindEntry(entry.baseClassID));
    // A subclass may already have pulled this class in before its own callback runs. Returning
    // here keeps each ID in gRegistrationOrder once.
    if (Object::ClassIDToRTTI(entry.classID))
        return;
    gRegistrationOrder.push_back(entry.classID);
    Object::RegisterClass(entry.classID, entry.baseClassID, entry.name, 16, nullptr, entry.isAbstract);
}

// A class callback takes no arguments, so the row number is a template parameter and each row gets
// a function of its own.
template <size_t I>
void RegisterEntryAt()
{
    RegisterEntry(kEngineClasses[I]);
}

// Expands the indices 0 to N-1 in order, so element i of the result registers row i of
// kEngineClasses.
template <size_t... I>
constexpr std::array<ClassCallback*, sizeof...(I)> MakeRegisterFunctions(std::index_sequence<I...>)
{
    return {&RegisterEntryAt<I>...};
}
const auto kRegisterFunctions = MakeRegisterFunctions(std::make_index_sequence<kEngineClassCount>());

// Registers the whole table's callbacks in a shuffled order, sets the bound
// the player uses and builds the matrix.
void RegisterEngineClassTable(unsigned bound)
{
    gRegistrationOrder.clear();
    std::vector<size_t> order(kEngineClassCount);
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The fixed seed gives the same shuffle on each run with a given standard library, so a
    // failure that depends on the order can be repeated.
    std::mt19937 random(1234);
    std::shuffle(order.begin(), order.end(), random);
    // The shuffled index picks both the class ID and the function, which keeps the two paired
    // whatever the order.
    for (size_t i : order)
        Object::RegisterClassCallbacks(kEngineClasses[i].classID, kRegisterFunctions[i], nullptr, nullptr);
    // The bound has to be in place before the classes are initialized. The tests below pass 200
    // (above every ID), 0 (unset) and 100 (too small).
    Object::SetMaxClassID(bound);
    Object::InitializeAllClasses();
}

// Each test starts from an empty registry, as at start-up.
class ClassRegistry : public FreshEngineTest
{
};

} // namespace

TEST_F(ClassRegistry, ShuffledRegistrationRegistersBasesFirst)
{
    RegisterEngineClassTable(200);

    // If a base pulled in by a subclass were recorded again when its own callback ran, the count
    // would exceed the table's.
    ASSERT_EQ(gRegistrationOrder.size(), kEngineClassCount);
    for (size_t i = 0; i < gRegistrationOrder.size(); ++i)
    {
        const ClassEntry* entry = FindEntry(gRegistrationOrder[i]);
        if (entry->baseClassID < 0)
            continue;
        // If the base was never registered, find returns end, whose position is the full size and
        // thus not below i. A missing base therefore fails the same check as a late one.
        auto basePosition = std::find(gRegistrationOrder.begin(), gRegistrationOrder.end(), entry->baseClassID);
        EXPECT_LT(basePosition - gRegistrationOrder.begin(), std::ptrdiff_t(i))
            << entry->name << " was registered before its base";
    }
    // The highest ID in the table is 181, so 200 already covers every class.
    EXPECT_EQ(Object::GetMaxClassID(), 200u) << "an explicit bound above every class ID is kept";
}

TEST_F(ClassRegistry, DerivedFromMatrix)
{
    LogCapture log;
    RegisterEngineClassTable(200);
    EXPECT_TRUE(log.Messages().empty()) << "bound 200 covers class ID 180: no assertion";

    // Checks both ends of each chain: the class itself, and the root with ID 0, however many steps
    // lie between them.
    for (const ClassEntry& entry : kEngineClasses)
    {
        EXPECT_TRUE(Object::IsClassIDDerivedFrom(entry.classID, entry.classID)) << entry.name << " derives from itself";
        EXPECT_TRUE(Object::IsClassIDDerivedFrom(entry.classID, 0)) << entry.name << " derives from Object";
    }
    EXPECT_TRUE(Object::IsClassIDDerivedFrom(1, 18)) << "GameObject derives from EditorExtension";
    EXPECT_FALSE(Object::IsClassIDDerivedFrom(1, 2)) << "GameObject is not a Component";
    EXPECT_TRUE(Object::IsClassIDDerivedFrom(114, 8)) << "MonoBehaviour is a Behaviour";
    // Needs two steps, 89 to 28 to 27, so a matrix that held only direct bases would fail here.
    EXPECT_TRUE(Object::IsClassIDDerivedFrom(89, 27)) << "Cubemap derives from Texture through Texture2D";
    EXPECT_FALSE(Object::IsClassIDDerivedFrom(27, 28)) << "a base does not derive from its subclass";
    // The checked form is used for IDs without a registered class: 250 lies past the bound of 200,
    // and 7 is a gap in the table between 6 and 8.
    EXPECT_FALSE(Object::IsClassIDDerivedFromChecked(1, 250)) << "IDs past the bound are never tested";
    EXPECT_FALSE(Object::IsClassIDDerivedFromChecked(7, 0)) << "an unregistered ID derives from nothing";
}

TEST_F(ClassRegistry, FindAllDerivedClassesListsConcreteComponentsAscending)
{
    RegisterEngineClassTable(200);
    std::vector<int> components;
    Object::FindAllDerivedClasses(2, components, true);

    std::vector<int> expected;
    for (const ClassEntry& entry : kEngineClasses)
    {
        bool derives = false;
        // Works out the answer from the table alone, without the registry's matrix. HingeJoint
        // goes 59, 57, 2 and counts; GameObject goes 1, 18, 0 and ends at null without meeting 2.
        for (const ClassEntry* walk = &entry; walk;
             walk = walk->baseClassID >= 0 ? FindEntry(walk->baseClassID) : nullptr)
            derives = derives || walk->classID == 2;
        if (derives && !entry.isAbstract)
            expected.push_back(entry.classID);
    }
    // This compares order as well as content: the rows ascend by class ID, so the expected list
    // does too.
    EXPECT_EQ(components, expected);
    EXPECT_TRUE(std::is_sorted(components.begin(), components.end()));
    EXPECT_EQ(std::count(components.begin(), components.end(), 8), 0) << "Behaviour is abstract";
    EXPECT_EQ(components.front(), 2) << "Component itself is concrete and listed";

    std::vector<int> all;
    // With false as the last argument abstract classes are kept, so the list also holds Behaviour,
    // which the first call left out.
    Object::FindAllDerivedClasses(2, all, false);
    EXPECT_EQ(std::count(all.begin(), all.end(), 8), 1) << "without the filter Behaviour is listed";
}

TEST_F(ClassRegistry, NameLookups)
{
    RegisterEngineClassTable(200);
    EXPECT_EQ(Object::StringToClassID("GameObject"), 1);
    EXPECT_EQ(Object::CStringToClassID("AudioBehaviour"), 180);
    // Lookups by name report failure as -1, because 0 is the valid ID of Object. A null name gives
    // the same answer as an unknown one.
    EXPECT_EQ(Object::CStringToClassID("NoSuchClass"), -1);
    EXPECT_EQ(Object::CStringToClassID(nullptr), -1);
    EXPECT_EQ(Object::ClassIDToString(115), "MonoScript");
    EXPECT_EQ(Object::ClassIDToString(7), "") << "unknown IDs give the empty name";
    EXPECT_EQ(Object::ClassIDToString(-5), "");
    EXPECT_EQ(Object::ClassIDToRTTI(999), nullptr);
    EXPECT_EQ(Object::GetSuperClassID(28), 27);
    // The root was registered with base -1 yet reports 0, its own ID. A loop that climbs with
    // GetSuperClassID must stop at 0 and not wait for a negative value.
    EXPECT_EQ(Object::GetSuperClassID(0), 0) << "Object has no base";
}

// Registers directly, without callbacks or InitializeAllClasses. The second call for ID 500
// changes nothing: name and size stay those of the first, and the second name cannot be looked up.
TEST_F(ClassRegistry, FirstRegistrationWins)
{
    Object::RegisterClass(500, -1, "First", 8, nullptr, true);
    Object::RegisterClass(500, -1, "Second", 16, nullptr, false);
    ASSERT_NE(Object::ClassIDToRTTI(500), nullptr);
    EXPECT_EQ(Object::ClassIDToRTTI(500)->className, "First");
    EXPECT_EQ(Object::ClassIDToRTTI(500)->size, 8);
    EXPECT_EQ(Object::CStringToClassID("Second"), -1);
}

// The highest ID in the table is 181, so a bound of 0 becomes 181 + 1 = 182.
TEST_F(ClassRegistry, UnsetBoundBecomesHighestIDPlusOne)
{
    RegisterEngineClassTable(0);
    EXPECT_EQ(Object::GetMaxClassID(), 182u);
}

TEST_F(ClassRegistry, TooSmallBoundIsReportedAndNeverOverrun)
{
    LogCapture log;
    RegisterEngineClassTable(100);
    ASSERT_EQ(log.Messages().size(), 1u);
    // The message is the text of the failed condition itself, so it has to match to the character,
    // including the space before the parentheses. Here 100 < 181 + 1 holds.
    EXPECT_EQ(log.Messages()[0].message, "ms_MaxClassID < (--gRTTI.end ())->first + 1");
    EXPECT_EQ(log.Messages()[0].logType, kLogTypeError);
    EXPECT_GE(Object::GetMaxClassID(), 182u) << "the matrix must cover every registered class";
    // Class 180 lies beyond the requested bound of 100, so this answer is right only if the matrix
    // was sized by the raised bound.
    EXPECT_TRUE(Object::IsClassIDDerivedFrom(180, 8));
}

namespace
{
// Raised only by CountPostInitialize, which one test below registers. Nothing sets it back to
// zero.
int gPostInitializeCalls = 0;
void CountPostInitialize()
{
    ++gPostInitializeCalls;
}
// Registers no class, so an ID given this function has callbacks but no type information.
void RegisterNothing()
{
}
} // namespace

TEST_F(ClassRegistry, SecondCallbackRegistrationIsReportedAndReplaces)
{
    LogCapture log;
    Object::RegisterClassCallbacks(42, &RegisterNothing, nullptr, nullptr);
    EXPECT_TRUE(log.Messages().empty());
    Object::RegisterClassCallbacks(42, &RegisterNothing, &CountPostInitialize, nullptr);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].message, "ClassID: 42 is already registered. ClassID's have to be unique");
    EXPECT_EQ(log.Messages()[0].mode, kLogModeFatal);
    // Pins the number behind kLogModeFatal as well, so changing the constant's value fails here
    // even though the line above still passes.
    EXPECT_EQ(log.Messages()[0].mode, 0x8011);

    // The first triple has no post-initialize function, so the count would stay 0 if it had been
    // kept.
    Object::CallPostInitializeForAllClasses();
    EXPECT_EQ(gPostInitializeCalls, 1) << "the second triple replaced the first";
}

// A class that bears an engine class's name must carry its ID; any other name
// may take any ID (test stand-ins reuse the engine's numbers).
static_assert(IsEngineClassIDOf("Transform", 4) && !IsEngineClassIDOf("Transform", 5));
// A wrong ID is refused even when it belongs to another engine class: 18 is EditorExtension, while
// AudioBehaviour is 180.
static_assert(!IsEngineClassIDOf("Object", 1) && !IsEngineClassIDOf("AudioBehaviour", 18));
// Names are compared whole. TestRigidbody and Transform2 contain engine names but are not engine
// classes, so they may take 54 and 5.
static_assert(IsEngineClassIDOf("TestRigidbody", 54) && IsEngineClassIDOf("Transform2", 5));
// Texture2 lies between the real names Texture and Texture2D, so this fails if a prefix is enough
// for a match in either direction.
static_assert(EngineClassIDForName("Texture2") == -1 && EngineClassIDForName("Texture") == 27);

TEST(ClassIDHeader, NamesTheWholeTable)
{
    // Has to stop the test on a mismatch, because the loop indexes both arrays up to
    // kEngineClassCount. The rows are compared in pairs, so the header must list the classes in
    // the same order too.
    ASSERT_EQ(std::size(kEngineClassIDs), kEngineClassCount);
    for (size_t i = 0; i < kEngineClassCount; ++i)
    {
        EXPECT_STREQ(kEngineClassIDs[i].name, kEngineClasses[i].name) << "line " << i << " of the header";
        EXPECT_EQ(kEngineClassIDs[i].classID, kEngineClasses[i].classID) << kEngineClasses[i].name;
    }
    EXPECT_EQ(kMonoBehaviourClassID, 114);
    EXPECT_EQ(kTransformClassID, 4);
}
