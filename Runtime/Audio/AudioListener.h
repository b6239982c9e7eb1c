#pragma once

// The ear of the scene: while enabled and active it is in the audio manager's
// listener list and gives the kit's listener its place, velocity and
// orientation, each frame or, under a rigid body, each fixed step.

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/ListNode.h"

namespace Mirel
{

class AudioListener : public AudioBehaviour
{
    MIREL_DECLARE_OBJECT(AudioListener, AudioBehaviour, kAudioListenerClassID)
    MIREL_DECLARE_TRANSFER()

    AudioListener(BaseAllocator* allocator, ObjectCreationMode mode);
    ~AudioListener() override;

    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void UpdateListener();
    // Moves the units of the game object's audio filters onto the master
    // group; ReleaseFilters frees them (the kit is going down).
    void AttachFilters();
    void ReleaseFilters();
    static void InitializeClass();
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    int GetUpdateModeForTests() const { return m_UpdateMode; }

private:
    Vector3f m_LastPosition;
    int m_UpdateMode;
    ListNode<AudioListener> m_Node;
};

} // namespace Mirel
