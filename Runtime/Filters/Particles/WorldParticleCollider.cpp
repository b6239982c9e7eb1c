/*
 * Bounces particles off colliders after they have been moved: each particle's last step is cast
 * again from where it began, and a hit replaces its position and velocity. Casting and reflecting
 * happen in world space, while the particle list and the state's bounds stay in the emitter's
 * space. Hits are only recorded during the loop, by instance ID; SendCollisionMessages delivers
 * them separately, so receivers don't run while the particle list is being walked.
 */
#include "Runtime/Filters/Particles/WorldParticleCollider.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/GraphicsPhysicsQueries.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix4x4f.h"

#include <algorithm>

namespace Mirel
{

namespace
{

// ID 0, an ID that finds nothing and an object of another class all give null, so callers need a
// single check.
GameObject* FindGameObject(int instanceID)
{
    Object* object = instanceID != 0 ? Object::LookupInstanceID(instanceID) : nullptr;
    return object && object->IsDerivedFrom(GameObject::kClassID) ? static_cast<GameObject*>(object) : nullptr;
}

} // namespace

WorldParticleCollider::WorldParticleCollider(BaseAllocator* allocator, ObjectCreationMode mode)
    : Component(allocator, mode)
    , m_BounceFactor(0.5f)
    , m_CollisionEnergyLoss(0.0f)
    , m_MinKillVelocity(0.0f)
    , m_CollidesWith(-1)
    , m_SendCollisionMessage(false)
{
}

void WorldParticleCollider::UpdateParticles(ParticleArray& particles, ParticleSystemState& state, float deltaTime,
                                            std::vector<ParticleCollision>& collisions)
{
    // Without a raycast callback the particles stay as they are. A missing hasPhysics callback
    // counts as physics being present.
    const GraphicsPhysicsQueries& physics = GetGraphicsPhysicsQueries();
    if (!physics.raycast || (physics.hasPhysics && !physics.hasPhysics()))
        return;
    // Local-space particles are cast in the world through the emitter's
    // matrix and brought back after a bounce.
    const Transform* transform = QueryComponent<Transform>();
    const bool local = !state.worldSpace && transform;
    const Matrix4x4f toWorld = local ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
    const Matrix4x4f toLocal = local ? transform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
    const GameObject* emitterObject = GetGameObjectPtr();
    const float minKillSquared = m_MinKillVelocity * m_MinKillVelocity;

    size_t i = 0;
    while (i < particles.size())
    {
        Particle& particle = particles[i];
        const Vector3f position = local ? toWorld.MultiplyPoint3(particle.position) : particle.position;
        const Vector3f velocity = local ? toWorld.MultiplyVector3(particle.velocity) : particle.velocity;
        const Vector3f step = velocity * deltaTime;
        const float length = Magnitude(step);
        if (length < 1e-5f)
        {
            ++i;
            continue;
        }
        const Vector3f direction = step / length;
        // The particle already stands at the end of its step, so the ray starts one step back. At
        // speed 10 and a delta time of 0.1 the step is 1; a size of 0.2 makes the ray 1.1 long, so
        // the particle's edge hits before its centre does.
        const Vector3f origin = position - step;
        GraphicsRaycastHit hit;
        if (!physics.raycast(origin, direction, length + particle.size * 0.5f, m_CollidesWith, hit))
        {
            ++i;
            continue;
        }
        // Velocity (3, -4, 0) on a floor with normal (0, 1, 0) reflects to (3, 4, 0), and a factor
        // of 0.5 makes it (1.5, 2, 0). The factor slows the sliding part too.
        const Vector3f bounced = (velocity - hit.normal * (2.0f * Dot(velocity, hit.normal))) * m_BounceFactor;
        // What is left of the step after the hit goes along the new path.
        const float remaining = std::max(length - Magnitude(hit.point - origin), 0.0f) / length;
        // With a step of 1 and a hit 0.6 along it, 0.4 of the frame is left for the new path. A
        // hit in the extra half size lies beyond the step and leaves 0. The offset of 0.51 sizes
        // puts the quad's edge just clear of the surface.
        const Vector3f moved = hit.point + hit.normal * (particle.size * 0.51f) + bounced * (deltaTime * remaining);
        particle.position = local ? toLocal.MultiplyPoint3(moved) : moved;
        particle.velocity = local ? toLocal.MultiplyVector3(bounced) : bounced;
        if (m_SendCollisionMessage)
        {
            ParticleCollision collision;
            collision.hitGameObject = hit.gameObject ? hit.gameObject->GetInstanceID() : 0;
            collision.emitterGameObject = emitterObject ? emitterObject->GetInstanceID() : 0;
            collisions.push_back(collision);
        }
        particle.energy -= m_CollisionEnergyLoss;
        // With the default minimum of 0 the speed test is never true, so only spent energy kills.
        if (particle.energy <= 0.0f || SqrMagnitude(bounced) < minKillSquared)
        {
            // The last particle fills the gap, so the order of the list is not kept. The index
            // stays where it is because the particle moved in has not been cast yet.
            particle = particles.back();
            particles.pop_back();
            continue;
        }
        state.bounds.Encapsulate(particle.position);
        ++i;
    }
}

void WorldParticleCollider::SendCollisionMessages(const std::vector<ParticleCollision>& collisions)
{
    for (const ParticleCollision& collision : collisions)
    {
        // Looked up again for each message: a receiver may destroy either.
        const auto send = [](int receiverID, int otherID)
        {
            GameObject* receiver = FindGameObject(receiverID);
            if (!receiver)
                return;
            MessageData data;
            // The other object may be gone by now or never have been known (ID 0); the receiver
            // then gets null.
            data.SetObject(FindGameObject(otherID), GameObject::kClassID);
            receiver->SendMessageAny(kOnParticleCollision, data);
        };
        // The emitter's particles went with its game object.
        if (!FindGameObject(collision.emitterGameObject))
            return;
        send(collision.hitGameObject, collision.emitterGameObject);
        send(collision.emitterGameObject, collision.hitGameObject);
    }
}

} // namespace Mirel
