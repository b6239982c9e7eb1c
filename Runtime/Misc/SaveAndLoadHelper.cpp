/*
 * Fills the manager slot table of the manager context, either from a data file or from the objects
 * already alive. A slot number ties together the class the context expects there and the object's
 * local identifier in the file, which is slot + 1. PreloadGlobalManagers fills a few slots early;
 * PlayerLoadGlobalManagers walks the global slots and ends by rebuilding the table from live
 * objects. ValidateLoadedManagers does a similar rebuild, but replaces missing managers and
 * settles duplicates instead of returning an error.
 */
#include "Runtime/Misc/SaveAndLoadHelper.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <map>

namespace Mirel
{

namespace
{

const char* const kSourceFile = "Runtime/Misc/SaveAndLoadHelper";

// Slots needed before the graphics start: player settings, input, build
// settings, rendering and quality.
const int kPreloadedSlots[] = {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot, kRenderManagerSlot,
                               kQualitySettingsSlot};

int SlotClassID(int slot)
{
    return GetManagerContext().m_ManagerClassIDs[slot];
}

} // namespace

std::string PreloadGlobalManagers(const std::string& fileName)
{
    for (int slot : kPreloadedSlots)
    {
        // A slot whose manager class is not part of this program stays empty,
        // as in every other slot table operation.
        const int classID = SlotClassID(slot);
        if (classID == -1)
            continue;
        // Local identifiers of managers start at 1, so slot 0 is object 1 and slot 13 is object
        // 14.
        const int instanceID = GetPersistentManager().GetInstanceIDForFileAndLocalID(fileName, slot + 1);
        Object* object = PPtrToObject(instanceID);
        if (!object || !object->IsDerivedFrom(classID))
            return Format("Could not preload global game manager #%i", slot);
        SetManagerPtrInContext(slot, static_cast<GameManager*>(object));
    }
    return std::string();
}

std::string PlayerLoadGlobalManagers(const std::string& fileName)
{
    PersistentManager& persistent = GetPersistentManager();
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        const int classID = SlotClassID(slot);
        if (classID == -1)
            continue;
        // The class is looked up before this slot's object is loaded. An entry that is not a
        // global manager leads to a default manager below, while a global manager of the wrong
        // class is an error.
        const int fileClassID = persistent.ClassIDOfFileObject(fileName, slot + 1);
        if (Object::IsClassIDDerivedFromChecked(fileClassID, GlobalGameManager::kClassID))
        {
            Object* object = PPtrToObject(persistent.GetInstanceIDForFileAndLocalID(fileName, slot + 1));
            if (!object || !object->IsDerivedFrom(classID))
                return Format("Could not load global game manager #%i\n", slot);
            SetManagerPtrInContext(slot, static_cast<GameManager*>(object));
        }
        else
        {
            SetManagerPtrInContext(slot, static_cast<GameManager*>(CreateObjectWithDefaults(classID)));
        }
    }
    // This discards the slots just set and looks again among the live objects, so a second live
    // object of a manager class, which the loop cannot notice, becomes an error here. Level
    // manager slots with exactly one live object are filled too.
    const std::string error = RebuildManagerSlotsFromLiveObjects();
    if (!error.empty())
        return Format("PlayerLoadGlobalManagers: %s\n", error.c_str());
    persistent.SkipLowInstanceIDs();
    return std::string();
}

Object* CreateObjectWithDefaults(int classID)
{
    Object* object = Object::Produce(classID);
    if (!object)
        return nullptr;
    // Reset has to come first: awaking builds on the default values, as in QualitySettings, which
    // takes its level from the player preference and then applies it.
    object->Reset();
    object->AwakeObject(0);
    object->SetName(Object::ClassIDToString(classID).c_str());
    return object;
}

std::string RebuildManagerSlotsFromLiveObjects()
{
    std::string error;
    for (int slot = 0; slot < kManagerCount; ++slot)
        SetManagerPtrInContext(slot, nullptr);
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        const int classID = SlotClassID(slot);
        if (classID == -1)
            continue;
        // Objects of derived classes count as well, unlike the exact match in
        // ValidateLoadedManagers.
        std::vector<Object*> live;
        Object::FindAllDerivedObjectPointers(classID, &live);
        if (live.size() == 1)
        {
            SetManagerPtrInContext(slot, static_cast<GameManager*>(live[0]));
            continue;
        }
        // Slots from kGlobalManagerCount up stay empty without an error, whether no object or
        // several are alive.
        if (slot >= kGlobalManagerCount)
            continue;
        error += live.empty() ? " Missing " : " Too many instances of ";
        error += Object::ClassIDToString(classID);
    }
    return error;
}

void ValidateLoadedManagers(const std::vector<int>& managerIDs)
{
    // A wrong ID is only reported; the slots are still filled below.
    for (int instanceID : managerIDs)
    {
        if (!ObjectCast<GameManager>(PPtrToObject(instanceID)))
            ReportLogMessage("manager == NULL", 0, kSourceFile, 370, kLogModeError, 0, 0);
    }

    // Live managers by their exact class, in ascending instance ID so that
    // the oldest of several is the one used.
    std::map<int, std::vector<Object*>> byClass;
    std::vector<Object*> live;
    Object::FindAllDerivedObjectPointers(GameManager::kClassID, &live);
    for (Object* manager : live)
        byClass[manager->GetClassIDVirtual()].push_back(manager);
    for (auto& entry : byClass)
        std::sort(entry.second.begin(), entry.second.end(),
                  [](Object* a, Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });

    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        const int classID = SlotClassID(slot);
        if (classID == -1)
        {
            SetManagerPtrInContext(slot, nullptr);
            continue;
        }
        auto found = byClass.find(classID);
        if (found == byClass.end() || found->second.empty())
        {
            SetManagerPtrInContext(slot, static_cast<GameManager*>(CreateObjectWithDefaults(classID)));
            continue;
        }
        if (found->second.size() > 1)
        {
            const std::string message = "Multiple managers are loaded of type: " + Object::ClassIDToString(classID);
            ReportLogMessage(message.c_str(), 0, kSourceFile, 398, kLogModeError, 0, 0);
        }
        // After the sort the front has the lowest instance ID: with managers 12 and 40 of one
        // class, 12 takes the slot and 40 stays alive without one.
        SetManagerPtrInContext(slot, static_cast<GameManager*>(found->second.front()));
    }
}

} // namespace Mirel
