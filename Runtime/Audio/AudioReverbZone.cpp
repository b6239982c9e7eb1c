/*
 * Places one reverb of the audio system at the game object's position and keeps its distances and
 * shape in step with the stored values. Entering the manager lists the zone and creates the reverb
 * or switches it on again; leaving unlists the zone and only switches the reverb off, and the
 * destructor releases it. Activate and Update both end in ApplyReverb, which writes the place, the
 * two distances and the properties picked by GetReverbProperties. While no reverb is held,
 * ApplyReverb does nothing.
 */
#include "Runtime/Audio/AudioReverbZone.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Mirel
{

template <class TransferFunction>
void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // m_Node and m_KitReverb are run-time state and stay out of the transfer.
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
}
MIREL_IMPLEMENT_TRANSFER(AudioReverbZone)

AudioReverbZone::AudioReverbZone(BaseAllocator* allocator, ObjectCreationMode mode)
    : Behaviour(allocator, mode)
    , m_MinDistance(10.0f)
    , m_MaxDistance(15.0f)
    , m_ReverbPreset(1)
    , m_Node(this)
    , m_KitReverb(nullptr)
{
    // The own values start as the generic room's.
    const AudioReverbProperties& generic = GetAudioReverbPreset(1);
    // The copied row is also the initial preset, so moving an unedited zone to kUserPreset starts
    // from the same fourteen values.
    m_Room = generic.room;
    m_RoomHF = generic.roomHF;
    m_RoomLF = generic.roomLF;
    m_DecayTime = generic.decayTime;
    m_DecayHFRatio = generic.decayHFRatio;
    m_Reflections = generic.reflections;
    m_ReflectionsDelay = generic.reflectionsDelay;
    m_Reverb = generic.reverb;
    m_ReverbDelay = generic.reverbDelay;
    m_HFReference = generic.hfReference;
    m_LFReference = generic.lfReference;
    m_RoomRolloffFactor = generic.roomRolloffFactor;
    m_Diffusion = generic.diffusion;
    m_Density = generic.density;
}

AudioReverbZone::~AudioReverbZone()
{
    // The node is a member of this object, so it has to leave the manager's list before the
    // object's memory goes.
    m_Node.RemoveFromList();
    ReleaseReverb();
}

void AudioReverbZone::AddToManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    manager->AddReverbZone(m_Node);
    Activate();
}

void AudioReverbZone::RemoveFromManager()
{
    m_Node.RemoveFromList();
    // m_KitReverb is kept, so a later Activate finds it and skips CreateReverb.
    if (m_KitReverb != nullptr)
        m_KitReverb->SetActive(false);
}

void AudioReverbZone::Update()
{
    ApplyReverb();
}

void AudioReverbZone::Activate()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetSystem() == nullptr)
        return;
    if (m_KitReverb == nullptr)
    {
        const AudioResult result = manager->GetSystem()->CreateReverb(&m_KitReverb);
        if (result != kAudioOK)
        {
            // Null is the state ApplyReverb and ReleaseReverb test for, and it lets the next
            // Activate try the creation again.
            m_KitReverb = nullptr;
            ReportLogMessageString(AudioResultString(result), 0, "Runtime/Audio/AudioReverbZone", 89, kLogModeError,
                                   GetInstanceID(), 0);
        }
    }
    if (m_KitReverb != nullptr)
        m_KitReverb->SetActive(true);
    ApplyReverb();
}

void AudioReverbZone::ApplyReverb()
{
    if (m_KitReverb == nullptr)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    // Without a game object or a transform the reverb sits at the origin.
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    AudioVector place;
    place.x = position.x;
    place.y = position.y;
    place.z = position.z;
    m_KitReverb->Set3DAttributes(place, m_MinDistance, m_MaxDistance);
    m_KitReverb->SetProperties(GetReverbProperties());
}

// Presets below kUserPreset pick a table row: -3 and 0 both give row 0, and 5 gives row 5. From
// kUserPreset upwards the number no longer indexes the table and the zone's own values are used.
AudioReverbProperties AudioReverbZone::GetReverbProperties() const
{
    // A negative preset has no row: it is off, like row 0.
    if (m_ReverbPreset < kUserPreset)
        return GetAudioReverbPreset(m_ReverbPreset < 0 ? 0 : m_ReverbPreset);
    // Starting from row 0 gives a value to any property the assignments below do not set.
    AudioReverbProperties properties = GetAudioReverbPreset(0);
    properties.room = m_Room;
    properties.roomHF = m_RoomHF;
    properties.roomLF = m_RoomLF;
    properties.decayTime = m_DecayTime;
    properties.decayHFRatio = m_DecayHFRatio;
    properties.reflections = m_Reflections;
    properties.reflectionsDelay = m_ReflectionsDelay;
    properties.reverb = m_Reverb;
    properties.reverbDelay = m_ReverbDelay;
    properties.hfReference = m_HFReference;
    properties.lfReference = m_LFReference;
    properties.roomRolloffFactor = m_RoomRolloffFactor;
    properties.diffusion = m_Diffusion;
    properties.density = m_Density;
    return properties;
}

void AudioReverbZone::ReleaseReverb()
{
    if (m_KitReverb == nullptr)
        return;
    m_KitReverb->Release();
    // Clearing the pointer makes a second call return early instead of releasing the same reverb
    // twice.
    m_KitReverb = nullptr;
}

} // namespace Mirel
