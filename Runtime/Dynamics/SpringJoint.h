#pragma once

#include "Runtime/Dynamics/Joint.h"

namespace Mirel
{

// Keeps the two anchors within [min, max] distance of each other by a
// spring. The game's block dragger pulls a block with one.
class SpringJoint : public Joint
{
    MIREL_DECLARE_OBJECT(SpringJoint, Joint, kSpringJointClassID)
    MIREL_DECLARE_TRANSFER()

    SpringJoint(BaseAllocator* allocator, ObjectCreationMode mode);
    ~SpringJoint() override;

    void Reset() override;
    void Create() override;

    // Each stores its value and reloads the kit joint when there is one.
    void SetSpring(float spring);
    float GetSpring() const { return m_Spring; }
    void SetDamper(float damper);
    float GetDamper() const { return m_Damper; }
    void SetMaxDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    // Reaches the kit at the next Create or SetMaxDistance.
    void SetMinDistance(float distance) { m_MinDistance = distance; }
    float GetMinDistance() const { return m_MinDistance; }

private:
    void ApplyDistances(PhysicsJointDesc& desc) const;

    float m_MinDistance;
    float m_MaxDistance;
    float m_Spring;
    float m_Damper;
};

} // namespace Mirel
