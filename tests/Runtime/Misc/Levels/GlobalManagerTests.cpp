/*
 * Covers how manager slots are filled at start-up and repaired later. PreloadGlobalManagers reads
 * five slots from mainData and PlayerLoadGlobalManagers fills the global ones; both return an
 * error text that is empty on success. ValidateLoadedManagers then settles the slots, level
 * managers included, from the objects that are alive. In mainData the manager of slot n has local
 * ID n + 1, which is why a replacement at local ID 3 shows up as manager #2.
 */
#include "LevelTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/ProjectSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "tests/support/EngineTestReset.h"

namespace MirelTest
{
namespace
{

using GlobalManagerTest = LevelTest;

// Gives -1 for an empty slot, so one integer comparison tells both whether a slot is filled and
// with which class.
int SlotClass(int slot)
{
    GameManager* manager = GetManagerPtrFromContext(slot);
    return manager ? manager->GetClassIDVirtual() : -1;
}

TEST_F(GlobalManagerTest, PreloadFillsTheSlotsNeededBeforeGraphics)
{
    WriteMainData();
    EXPECT_EQ("", PreloadGlobalManagers("mainData"));
    EXPECT_EQ(PlayerSettings::kClassID, SlotClass(kPlayerSettingsSlot));
    EXPECT_EQ(InputManager::kClassID, SlotClass(kInputManagerSlot));
    EXPECT_EQ(BuildSettings::kClassID, SlotClass(kBuildSettingsSlot));
    EXPECT_EQ(QualitySettings::kClassID, SlotClass(kQualitySettingsSlot));
    EXPECT_EQ(-1, SlotClass(kRenderManagerSlot)) << "a slot whose class does not exist stays empty";
    EXPECT_EQ(-1, SlotClass(kTagManagerSlot)) << "only the five preloaded slots are read";
    EXPECT_TRUE(GetManagerPtrFromContext(kPlayerSettingsSlot)->IsPersistent()) << "read from the file";
}

TEST_F(GlobalManagerTest, PreloadRefusesAMissingOrWrongManager)
{
    struct Case
    {
        // Pairs of local ID and class ID, applied by WriteMainData to the file it writes.
        std::vector<std::pair<int, int>> replacements;
        const char* error;
    };
    // The number in the error is the slot, one below the local ID: a change at 12 is reported as
    // #11. The preload refuses a wrong manager class and a class that is no manager alike, unlike
    // PlayerLoadGlobalManagers, which replaces the latter with a default.
    const Case cases[] = {
        {{{2, TimeManager::kClassID}}, "Could not preload global game manager #1"},
        {{{2, Texture2D::kClassID}}, "Could not preload global game manager #1"},
        {{{12, -1}}, "Could not preload global game manager #11"},
        {{{14, TagManager::kClassID}}, "Could not preload global game manager #13"},
    };
    for (const Case& c : cases)
    {
        // The separate reset() destroys the old persistent manager before the objects go and
        // before the new one is constructed; reset(new ...) alone would build the second while the
        // first still exists. The file is then written anew for this case.
        m_Manager.reset();
        DestroyAllObjectsForTest();
        m_Manager.reset(new PathNamePersistentManager(2));
        WriteMainData(c.replacements);
        EXPECT_EQ(c.error, PreloadGlobalManagers("mainData")) << "no line break; the slot number is named";
    }
}

TEST_F(GlobalManagerTest, LoadFillsEveryGlobalSlotAndSkipsLowInstanceIDs)
{
    WriteMainData();
    ASSERT_EQ("", PreloadGlobalManagers("mainData"));
    EXPECT_EQ("", PlayerLoadGlobalManagers("mainData"));
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        // The context's own table supplies the expected class. For a slot whose class does not
        // exist it holds -1, the value SlotClass gives for an empty slot, so the loop needs no
        // exceptions.
        const int classID = GetManagerContext().m_ManagerClassIDs[slot];
        EXPECT_EQ(classID, SlotClass(slot)) << "slot " << slot;
    }
    EXPECT_GE(m_Manager->GetInstanceIDForFileAndLocalID("level0", 1), 10000)
        << "file objects get instance IDs from 10000 up after start-up";
    EXPECT_TRUE(m_Log.Empty());
}

TEST_F(GlobalManagerTest, ANonManagerInASlotGivesADefaultManager)
{
    // Local ID 3 belongs to slot 2, the tag manager. A texture is not a manager at all, so the
    // load treats the slot as empty and still succeeds.
    WriteMainData({{3, Texture2D::kClassID}});
    EXPECT_EQ("", PlayerLoadGlobalManagers("mainData"));
    GameManager* tags = GetManagerPtrFromContext(kTagManagerSlot);
    ASSERT_NE(nullptr, tags);
    EXPECT_EQ(TagManager::kClassID, tags->GetClassIDVirtual());
    EXPECT_FALSE(tags->IsPersistent()) << "made with its defaults, not read";
    EXPECT_STREQ("TagManager", tags->GetName());
}

TEST_F(GlobalManagerTest, AClassIDOutsideTheRegistryGivesADefaultManager)
{
    // Class IDs a damaged file may hold: negative, past the class bound, and
    // far past it; none may reach the derived-from table unchecked.
    for (const int16_t classID : {int16_t(-1), int16_t(-32768), int16_t(200), int16_t(32767)})
    {
        m_Manager.reset();
        DestroyAllObjectsForTest();
        m_Manager.reset(new PathNamePersistentManager(2));
        WriteMainData();
        // The ID is patched into the finished file, which is otherwise well formed, so the class
        // ID is the only thing that can turn the entry down.
        SetClassIDInFile("mainData", kTagManagerSlot + 1, classID);
        EXPECT_EQ("", PlayerLoadGlobalManagers("mainData")) << "class ID " << classID;
        GameManager* tags = GetManagerPtrFromContext(kTagManagerSlot);
        ASSERT_NE(nullptr, tags);
        EXPECT_FALSE(tags->IsPersistent()) << "class ID " << classID << ": made with its defaults, not read";
    }
}

// The counterpart of the texture case: an object that is a manager, but of another class, is an
// error and is not replaced by a default. This text ends in a line break, unlike that of the
// preload.
TEST_F(GlobalManagerTest, AGlobalManagerOfAnotherClassFailsTheLoad)
{
    WriteMainData({{3, TimeManager::kClassID}});
    EXPECT_EQ("Could not load global game manager #2\n", PlayerLoadGlobalManagers("mainData"));
}

TEST_F(GlobalManagerTest, DuplicateManagersAreNamedInTheError)
{
    WriteMainData();
    // The extra manager is alive before the load and in no slot; together with the one from the
    // file it makes two, so the check has to look at live objects and not only at the slots.
    Object* extra = Object::Produce(TimeManager::kClassID);
    ASSERT_NE(nullptr, extra);
    EXPECT_EQ("PlayerLoadGlobalManagers:  Too many instances of TimeManager\n", PlayerLoadGlobalManagers("mainData"));
}

TEST_F(GlobalManagerTest, RebuildNamesMissingGlobalManagersOnly)
{
    // No manager has been made here. Each missing one adds " Missing " and its class name, which
    // is why the text starts with a space.
    EXPECT_EQ(" Missing PlayerSettings Missing InputManager Missing TagManager Missing TimeManager Missing "
              "DelayedCallManager Missing BuildSettings Missing NotificationManager Missing QualitySettings Missing "
              "ResourceManager",
              RebuildManagerSlotsFromLiveObjects())
        << "level slots stay silent";
}

TEST_F(GlobalManagerTest, ValidateRepairsMissingAndDuplicateManagers)
{
    Object* first = Object::Produce(RenderSettings::kClassID);
    Object* second = Object::Produce(RenderSettings::kClassID);
    // The lower of the two IDs is worked out and not assumed to belong to the object made first.
    const int lowest = std::min(first->GetInstanceID(), second->GetInstanceID());
    Object* texture = Object::Produce(Texture2D::kClassID);

    // The texture is in the list but is no manager, which gives the first message. The second
    // RenderSettings is not in the list and is still found as a duplicate, so live objects are
    // searched as well.
    ValidateLoadedManagers({first->GetInstanceID(), texture->GetInstanceID()});

    const std::vector<CapturedLogMessage> logs = m_Log.Messages();
    ASSERT_EQ(2u, logs.size());
    EXPECT_EQ("manager == NULL", logs[0].message);
    EXPECT_EQ("Runtime/Misc/SaveAndLoadHelper", logs[0].file);
    EXPECT_EQ(370, logs[0].line);
    EXPECT_EQ("Multiple managers are loaded of type: RenderSettings", logs[1].message);
    EXPECT_EQ(398, logs[1].line);

    ASSERT_NE(nullptr, GetManagerPtrFromContext(kRenderSettingsSlot));
    EXPECT_EQ(lowest, GetManagerPtrFromContext(kRenderSettingsSlot)->GetInstanceID())
        << "the oldest of several managers is used";
    // Runs to kManagerCount, so unlike the loop after a global load it takes in the level managers
    // too.
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        const int classID = GetManagerContext().m_ManagerClassIDs[slot];
        EXPECT_EQ(classID, SlotClass(slot)) << "slot " << slot << " is filled exactly when its class exists";
    }
    EXPECT_STREQ("TimeManager", GetManagerPtrFromContext(kTimeManagerSlot)->GetName())
        << "a missing manager is made with its defaults";
}

} // namespace
} // namespace MirelTest
