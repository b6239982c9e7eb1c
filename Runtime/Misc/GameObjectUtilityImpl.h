#pragma once

// What the game object utility's sources share: its reports, which carry
// the source name and lines they have always carried, and the test for a
// script component.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>

namespace Mirel
{

// The lines the reports carry, whatever their place in this file.
constexpr int kRequiredComponentFailedLine = 139;
constexpr int kScriptRequirementFailedLine = 272;
constexpr int kFirstNameFailedLine = 333;
constexpr int kOtherNameFailedLine = 341;
constexpr int kImmediateDestructionDisabledLine = 885;
constexpr int kBehaviourDestroyedTwiceLine = 899;
constexpr int kComponentOfDestroyedGameObjectLine = 909;
constexpr int kCannotRemoveComponentLine = 916;
constexpr int kComponentRemovingFailureLine = 954;
constexpr int kGameObjectDestroyedTwiceLine = 969;

const char* const kDestroyedTwiceMessage =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";

inline void ReportError(const std::string& message, int line, int instanceID)
{
    ReportLogMessageString(message, 0, "Runtime/Misc/GameObjectUtility", line, kLogModeError, instanceID, 0);
}

inline bool IsScriptComponent(const Object& object)
{
    return object.GetClassIDVirtual() == kMonoBehaviourClassID;
}

} // namespace Mirel
