/*
 * Ties a component to its game object: activity, messages and naming go through m_GameObject, with
 * a fallback or no effect when there is none. The link exists on both sides, so LeaveGameObject
 * clears this side and then has the game object forget the component; the destructor and
 * ClearFlagsAndReferences both use it. CheckConsistency deals with a link that only this side
 * holds. A replaceable hook for the enabled test and a bounding box query complete the code.
 */
#include "Runtime/BaseClasses/Component.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/LiveObjects.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SeamRegistry.h"

#include <algorithm>

namespace Mirel
{

Component::~Component()
{
    // Posted before the link is cut, so a receiver can still get from the component to its game
    // object. Destructors of derived classes have already run, so only the Component part may be
    // used.
    if (NotificationManager* manager = GetNotificationManagerPtr())
        manager->PostNotification(kOnDestroyedComponent, this);
    LeaveGameObject();
}

void Component::LeaveGameObject()
{
    // Found without loading: a game object that is not in memory holds no
    // pointer to this component. A resolved link is followed only while the
    // object map still holds its game object: in a damaged graph the game
    // object may not list this component, and its destruction then left the
    // link behind.
    GameObject* gameObject = nullptr;
    if (m_GameObject.IsResolved())
    {
        Object* named = reinterpret_cast<GameObject*>(m_GameObject.GetWord());
        if (IsLiveObjectNoLock(named))
            gameObject = ObjectCast<GameObject>(named);
    }
    else
        gameObject = ObjectCast<GameObject>(Object::LookupInstanceIDNoLock(m_GameObject.GetInstanceID()));
    // Cleared before ForgetComponent, so code reached from that call already sees a component
    // without an owner.
    m_GameObject = LazyPtr<GameObject>();
    if (gameObject)
        gameObject->ForgetComponent(*this);
}

const char* Component::GetName() const
{
    if (GameObject* gameObject = GetGameObjectPtr())
        return gameObject->GetName();
    return Object::GetClassName(this).c_str();
}

void Component::SetName(const char* name)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
}

void Component::ClearFlagsAndReferences()
{
    SetObjectFlagsBits(0);
    LeaveGameObject();
}

void Component::CheckConsistency()
{
    EditorExtension::CheckConsistency();
    GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject)
        return;
    const GameObject::Container& entries = gameObject->GetComponentContainer();
    const bool listed = std::any_of(entries.begin(), entries.end(),
                                    [this](const GameObject::ComponentPair& entry)
                                    { return entry.second.GetInstanceID() == GetInstanceID(); });
    if (!listed)
    {
        MIREL_LOG_REPORT("The game object of this component does not list it. Detaching it!", kLogModeError,
                         GetInstanceID());
        // Only this side is cleared, as the game object has no entry to forget.
        m_GameObject = LazyPtr<GameObject>();
    }
}

bool Component::IsActive() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject && gameObject->IsActive();
}

void Component::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageAny(message, data);
}

namespace
{
IsComponentEnabledFunction* gIsComponentEnabled = nullptr;
}

void SetIsComponentEnabledFunction(IsComponentEnabledFunction* function)
{
    gIsComponentEnabled = function;
    SeamRegistry::Note("SetIsComponentEnabledFunction", function);
}

bool IsComponentEnabled(Component& component)
{
    // With no function installed, every component counts as enabled.
    return !gIsComponentEnabled || gIsComponentEnabled(component);
}

bool GetObjectLocalAABB(GameObject& gameObject, AABB& out)
{
    // The renderer's box comes first but counts only while the game object is active; the mesh
    // filter is asked either way, so an inactive object can still yield a box.
    Component* renderer = gameObject.QueryComponentByClassID(kRendererClassID);
    if (renderer && gameObject.IsActive() && renderer->GetLocalAABB(out))
        return true;
    Component* meshFilter = gameObject.QueryComponentByClassID(kMeshFilterClassID);
    if (meshFilter && meshFilter->GetLocalAABB(out))
        return true;
    // On failure out is overwritten with a zero box at the origin, so callers must go by the
    // return value.
    out = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    return false;
}

template <class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_GameObject, "m_GameObject", 0x10061);
}
MIREL_IMPLEMENT_TRANSFER(Component)

} // namespace Mirel
