#pragma once

// A reverb placed at its game object: while enabled and active it is in the
// audio manager's reverb-zone list and owns one 3D reverb of the kit, heard
// fully within its inner radius and fading out at its outer one. Its shape is
// a row of the kit's preset table (0 off, 1 generic .. 26 psychotic) or, for
// a preset above 26, its own fourteen values.

#include "Platform/audio/AudioReverb.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/ListNode.h"

namespace Mirel
{

class AudioReverbZone : public Behaviour
{
    MIREL_DECLARE_OBJECT(AudioReverbZone, Behaviour, kAudioReverbZoneClassID)
    MIREL_DECLARE_TRANSFER()

    enum
    {
        // The first preset number that takes the zone's own values.
        kUserPreset = kAudioReverbPresetCount
    };

    AudioReverbZone(BaseAllocator* allocator, ObjectCreationMode mode);
    ~AudioReverbZone() override;

    void AddToManager() override;
    void RemoveFromManager() override;
    // Follows the game object: the reverb's place and shape again.
    void Update() override;

    // Makes the kit reverb when there is none, switches it on and applies.
    void Activate();
    void ApplyReverb();
    AudioReverbProperties GetReverbProperties() const;
    void ReleaseReverb();
    AudioReverb* GetReverb() const { return m_KitReverb; }
    ListNode<AudioReverbZone>& GetNode() { return m_Node; }

    // Serialized fields.
    float m_MinDistance;
    float m_MaxDistance;
    int m_ReverbPreset;
    int m_Room;
    int m_RoomHF;
    int m_RoomLF;
    float m_DecayTime;
    float m_DecayHFRatio;
    int m_Reflections;
    float m_ReflectionsDelay;
    int m_Reverb;
    float m_ReverbDelay;
    float m_HFReference;
    float m_LFReference;
    float m_RoomRolloffFactor;
    float m_Diffusion;
    float m_Density;

private:
    ListNode<AudioReverbZone> m_Node;
    AudioReverb* m_KitReverb;
};

} // namespace Mirel
