/*
 * Checks what start-up registers: the engine's class table, the script modules and the native
 * entry points. The class tests read the table through GetClassRegistrations, and the first of
 * them also registers and initializes the classes to query their names, bases and type
 * information. The module tests fill the one shared StartupRegistry through RegisterMonoModules,
 * so they clear it before they start and again when they end, and no entry carries over into
 * another test.
 */
#include "Classes/RegisterClasses.h"
#include "Classes/RegisterMonoModules.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/StartupRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Mirel;

TEST(StartupRegistration, ClassesRegisterInOrderUnderTheBound)
{
    // The full order of the engine's classes; those built so far must keep it.
    // The flare asset (121) and the flare layer (124) take their places
    // after the script classes.
    const int fullOrder[] = {1, 2, 3, 4, 8, 9, 18, 20, 21, 23, 25, 27, 28, 29, 33, 43, 48, 49, 54, 56, 65, 81, 83, 92,
                             104, 108, 111, 114, 115, 121, 124, 127, 128, 130, 131, 132, 133, 134, 157, 180, 150, 89,
                             55, 84, 5, 11, 13, 30, 47, 52, 71, 78, 94, 98, 116, 129, 141, 147, 155, 74, 142, 82, 143,
                             75, 138, 59, 57, 148, 88, 145, 149,
                             // Audio filters and reverb zones.
                             181, 169, 167};
    // Guards the literal above: an id dropped or added by mistake stops the test here, before the
    // list is used to judge the table.
    ASSERT_EQ(sizeof(fullOrder) / sizeof(fullOrder[0]), 74u);

    size_t count = 0;
    const ClassRegistration* registrations = GetClassRegistrations(count);
    // Takes from fullOrder only the ids the table holds, so a class missing from the table does
    // not upset the comparison of order; the count check below catches it. An id the table holds
    // but fullOrder lacks gets into actual alone and makes the two lists differ.
    std::vector<int> expected;
    for (int classID : fullOrder)
        for (size_t i = 0; i < count; ++i)
            if (registrations[i].classID == classID)
                expected.push_back(classID);
    std::vector<int> actual;
    for (size_t i = 0; i < count; ++i)
        actual.push_back(registrations[i].classID);
    EXPECT_EQ(actual, expected) << "every registered class is one of the engine's, in the engine's order";
    EXPECT_EQ(count, 74u) << "the classes built so far";

    // Registration supplies the classes that InitializeAllClasses then works on, and the lookups
    // below come after both. The bound of 200 lies above the largest id in fullOrder, 181.
    RegisterAllClasses();
    EXPECT_EQ(Object::GetMaxClassID(), 200u);
    Object::InitializeAllClasses();

    // Id 6 is the one entry here that fullOrder does not hold: a base class has to be found by id
    // and by name even when the table does not list it.
    const std::pair<int, const char*> named[] = {
        {1, "GameObject"},
        {4, "Transform"},
        {5, "TimeManager"},
        {13, "InputManager"},
        {47, "QualitySettings"},
        {49, "TextAsset"},
        {78, "TagManager"},
        {98, "DelayedCallManager"},
        {116, "MonoManager"},
        {129, "PlayerSettings"},
        {141, "BuildSettings"},
        {147, "ResourceManager"},
        {130, "NamedObject"},
        {6, "GlobalGameManager"},
        {52, "NotificationManager"},
        {27, "Texture"},
        {28, "Texture2D"},
        {89, "Cubemap"},
        {20, "Camera"},
        {23, "MeshRenderer"},
        {25, "Renderer"},
        {29, "Scene"},
        {30, "RenderManager"},
        {33, "MeshFilter"},
        {43, "Mesh"},
        {104, "RenderSettings"},
        {108, "Light"},
        {157, "LightmapSettings"},
        {84, "RenderTexture"},
        {92, "GUILayer"},
        {128, "Font"},
        {131, "GUITexture"},
        {132, "GUIText"},
        {133, "GUIElement"},
        {148, "NetworkView"},
        {149, "NetworkManager"},
    };
    for (auto [classID, name] : named)
    {
        // Both directions are checked, because a name held by two ids could still pass one of
        // them.
        EXPECT_EQ(Object::ClassIDToString(classID), name) << "class " << classID;
        EXPECT_EQ(Object::StringToClassID(name), classID) << name;
    }
    EXPECT_TRUE(Object::IsClassIDDerivedFrom(129, 6)) << "PlayerSettings is a global manager";
    EXPECT_TRUE(Object::IsClassIDDerivedFrom(49, 130)) << "TextAsset is a named object";
    EXPECT_TRUE(Object::IsClassIDDerivedFrom(4, 2)) << "Transform is a component";
    EXPECT_TRUE(Object::IsClassIDDerivedFrom(89, 27)) << "a cube map is a texture";
    EXPECT_TRUE(Object::IsClassIDDerivedFrom(157, 3)) << "LightmapSettings is a level manager";
    EXPECT_TRUE(Object::IsClassIDDerivedFrom(30, 6)) << "RenderManager is a global manager";
    EXPECT_TRUE(Object::IsClassIDDerivedFrom(132, 133)) << "GUIText is a GUI element";
    EXPECT_TRUE(Object::IsClassIDDerivedFrom(133, 8)) << "a GUI element is a behaviour";
    EXPECT_TRUE(Object::IsClassIDDerivedFrom(128, 130)) << "Font is a named object";
    EXPECT_TRUE(Object::IsClassIDDerivedFrom(23, 25)) << "a mesh renderer is a renderer";
    EXPECT_TRUE(Object::IsClassIDDerivedFrom(84, 27)) << "a render texture is a texture";
    EXPECT_TRUE(Object::IsClassIDDerivedFrom(148, 8)) << "a network view is a behaviour";
    EXPECT_TRUE(Object::IsClassIDDerivedFrom(149, 6)) << "NetworkManager is a global manager";
    // Covers the whole table, including the classes that the checks above leave out.
    for (size_t i = 0; i < count; ++i)
        EXPECT_NE(Object::ClassIDToRTTI(registrations[i].classID), nullptr) << registrations[i].classID;
}

TEST(StartupRegistration, MonoModulesInLoadOrder)
{
    // After Clear the gyroscope flag is true, so the false seen further down is set by
    // RegisterMonoModules and not left from before.
    GetStartupRegistry().Clear();
    EXPECT_TRUE(GetStartupRegistry().startGyroscope);
    RegisterMonoModules();
    const std::vector<std::string> expected = {
        "Assembly-CSharp-firstpass",
        "Assembly-MirelScript-firstpass",
        "Assembly-MirelScript",
        "Boo.Lang",
        "System",
        "MirelEngine",
        "MirelScript.Lang",
        "mscorlib",
    };
    EXPECT_EQ(GetStartupRegistry().GetMonoModules(), expected);
    EXPECT_FALSE(GetStartupRegistry().startGyroscope) << "the player does not start the gyroscope";
    GetStartupRegistry().Clear();
}

TEST(StartupRegistration, ThePlayerRegistersAll168EntryPointsInTableOrder)
{
    GetStartupRegistry().Clear();
    RegisterMonoModules();
    const std::vector<std::string> names = GetStartupRegistry().GetNativeEntryPointNames();
    // Stops the test on a wrong size, since the marks below index names up to 167.
    ASSERT_EQ(names.size(), 168u);
    EXPECT_EQ(names, std::vector<std::string>(kNativeEntryPointNames, kNativeEntryPointNames + 168))
        << "every module's entry points, in table order";
    EXPECT_EQ(GetStartupRegistry().FirstMissingNativeEntryPoint(), "");
    // Spot checks of the order: the first and last of each group.
    const std::pair<size_t, const char*> marks[] = {
        {0, "CL_Init"},
        {10, "CL_AcknowledgeTriggerOpenContactsResult"},
        {11, "Log"},
        {12, "GCLib_Init"},
        {55, "GCLib_ShowLeaderboard"},
        {56, "MP_StartSession"},
        {61, "MP_SetEventLogging"},
        {62, "MotLib_Init"},
        {73, "MotLib_DataAvailable"},
        {74, "PN_GetPushNotificationCount"},
        {91, "PN_ShowAlert"},
        {92, "SL_Init"},
        {139, "SL_ShowRankMeDialog"},
        {140, "SI_GetAppName"},
        {167, "SI_GoToAppPurchaseLink"},
    };
    // The marks split the table into runs of 11, 1, 44, 6, 12, 18, 48 and 28 names, which add up
    // to 168. A name moved from one group to another shifts a boundary and fails here with its
    // index.
    for (auto [index, name] : marks)
        EXPECT_EQ(names[index], name) << "entry " << index;
    GetStartupRegistry().Clear();
}

// The GUI area's classes: the GUI layer, fonts and the GUI elements, each
// entered once, in the engine's order among themselves.
TEST(StartupRegistration, TheGUIClassesAreEnteredInTheEnginesOrder)
{
    const std::pair<int, const char*> gui[] = {
        {92, "GUILayer"}, {128, "Font"}, {131, "GUITexture"}, {132, "GUIText"}, {133, "GUIElement"},
    };
    size_t count = 0;
    const ClassRegistration* registrations = GetClassRegistrations(count);
    // The table is walked on the outside and the GUI ids on the inside, so this list keeps the
    // table's order and not that of gui. An id registered twice appears twice and fails the count
    // of one below.
    std::vector<int> entered;
    for (size_t i = 0; i < count; ++i)
        for (auto [classID, name] : gui)
            if (registrations[i].classID == classID)
                entered.push_back(classID);
    for (auto [classID, name] : gui)
        EXPECT_EQ(1, std::count(entered.begin(), entered.end(), classID)) << name << " is entered once";
    EXPECT_EQ(entered, (std::vector<int>{92, 128, 131, 132, 133})) << "GUILayer, Font, GUITexture, GUIText, GUIElement";
}
