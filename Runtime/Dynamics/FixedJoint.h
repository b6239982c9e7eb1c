#pragma once

#include "Runtime/Dynamics/Joint.h"

namespace Mirel
{

// Locks the two bodies together: all six motions are fixed.
class FixedJoint : public Joint
{
    MIREL_DECLARE_OBJECT(FixedJoint, Joint, kFixedJointClassID)
    MIREL_DECLARE_TRANSFER()

    FixedJoint(BaseAllocator* allocator, ObjectCreationMode mode);
    ~FixedJoint() override;

    void Create() override;
};

} // namespace Mirel
