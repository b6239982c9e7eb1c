#pragma once

// The velocity of a game object's own rigid body, for the audio components'
// doppler. The physics layer installs the getter; until then there is none
// and the audio components take the velocity from the position change.

#include "Runtime/Math/Vector3f.h"

namespace Mirel
{

class GameObject;

// True, with the velocity, when the game object itself has a rigid body.
typedef bool (*AudioRigidbodyVelocityGetter)(GameObject& gameObject, Vector3f& velocity);

void SetAudioRigidbodyVelocityGetter(AudioRigidbodyVelocityGetter getter);
bool GetAudioRigidbodyVelocity(GameObject& gameObject, Vector3f& velocity);

} // namespace Mirel
