/*
 * Feeds the transform's position, velocity and directions to the audio manager as the 3D listener,
 * and puts the filters of its game object on the master group. AddToManager records a starting
 * position, registers the listener and attaches the filters. Update and FixedUpdate both lead to
 * UpdateListener, with UpdatesInStep deciding which of them acts. m_LastPosition carries over from
 * one update to the next to give the velocity.
 */
#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"

namespace Mirel
{

namespace
{

Vector3f ListenerDirectionOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    // A vector too short to have a reliable direction becomes zero instead of being divided by
    // almost nothing.
    return length > 1e-5f ? v / length : Vector3f::zero;
}

} // namespace

template <class TransferFunction>
void AudioListener::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
MIREL_IMPLEMENT_TRANSFER(AudioListener)

AudioListener::AudioListener(BaseAllocator* allocator, ObjectCreationMode mode)
    : AudioBehaviour(allocator, mode)
    , m_LastPosition(Vector3f::zero)
    , m_UpdateMode(0)
    , m_Node(this)
{
}

AudioListener::~AudioListener()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(m_Node);
    m_Node.RemoveFromList();
}

void AudioListener::AddToManager()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    // Without this the first velocity would be measured from a stale position.
    if (transform != nullptr)
        m_LastPosition = transform->GetPosition();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioListener(m_Node);
    AttachFilters();
}

void AudioListener::AttachFilters()
{
    GameObject* gameObject = GetGameObjectPtr();
    AudioManager* manager = GetAudioManagerPtr();
    if (gameObject == nullptr || manager == nullptr || manager->GetMasterGroup() == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        AudioFilter* filter = IsAudioFilter(gameObject->GetComponentPtrAtIndex(i));
        AudioDSP* dsp = filter != nullptr ? filter->GetDSP() : nullptr;
        if (dsp == nullptr)
            continue;
        // AttachFilters runs again whenever a component is added, so a unit may already be
        // attached; taking it out first keeps it from being added twice.
        dsp->Remove();
        manager->GetMasterGroup()->AddDSP(dsp);
    }
}

void AudioListener::ReleaseFilters()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // The units are released but the filters stay, and a later AttachFilters gets new units
    // through GetDSP.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (AudioFilter* filter = IsAudioFilter(gameObject->GetComponentPtrAtIndex(i)))
            filter->ReleaseDSP();
}

void AudioListener::InitializeClass()
{
    // Handles the message for added components, so that a filter added after the listener is
    // attached too.
    GameObject::RegisterMessageHandler(
        kClassID, kOnDidAddComponent,
        [](Object* receiver, int, MessageData&) { static_cast<AudioListener*>(receiver)->AttachFilters(); },
        Component::kClassID);
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(m_Node);
    m_Node.RemoveFromList();
}

void AudioListener::Update()
{
    if (AudioManager::UpdatesInStep(m_UpdateMode, GetGameObjectPtr(), 2))
        UpdateListener();
}

void AudioListener::FixedUpdate()
{
    if (AudioManager::UpdatesInStep(m_UpdateMode, GetGameObjectPtr(), 1))
        UpdateListener();
}

void AudioListener::UpdateListener()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    TimeManager* time = GetTimeManager();
    // Distance moved times the inverse time step: 0.5 units at an inverse of 50 gives 25 units per
    // second. Without a time manager the velocity is zero.
    const Vector3f velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    const Vector3f forward = ListenerDirectionOrZero(transform->TransformDirection(Vector3f(0, 0, 1)));
    const Vector3f up = ListenerDirectionOrZero(transform->TransformDirection(Vector3f(0, 1, 0)));
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->Set3DListenerAttributes(position, velocity, forward, up);
    // Stored last, since the velocity above needs the previous position.
    m_LastPosition = position;
}

} // namespace Mirel
