/*
 * Keeps one process-wide getter that the setter replaces and notes; while none is installed, the
 * query answers false and leaves the velocity untouched.
 */
#include "Runtime/Audio/AudioRigidbodyVelocity.h"
#include "Runtime/Utilities/SeamRegistry.h"

namespace Mirel
{

namespace
{
AudioRigidbodyVelocityGetter g_Getter = nullptr;
}

void SetAudioRigidbodyVelocityGetter(AudioRigidbodyVelocityGetter getter)
{
    g_Getter = getter;
    SeamRegistry::Note("SetAudioRigidbodyVelocityGetter", getter);
}

bool GetAudioRigidbodyVelocity(GameObject& gameObject, Vector3f& velocity)
{
    return g_Getter != nullptr && g_Getter(gameObject, velocity);
}

} // namespace Mirel
