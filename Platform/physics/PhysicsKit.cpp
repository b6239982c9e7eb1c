/*
 * Holds the kit-wide tuning values as plain floats, makes scenes tied to this kit, and forwards
 * errors to an optional stream. SetParameter is the gate: a value is stored only after it passes
 * the finite check and the range of its own case, and a refused one leaves the old value standing.
 * GetParameter reads the stored values back unchanged.
 */
#include "Platform/physics/PhysicsKit.h"

#include "Platform/physics/PhysicsScene.h"

#include <cmath>

namespace Mirel
{

PhysicsKit::PhysicsKit(PhysicsErrorStream* errorStream)
    : m_ErrorStream(errorStream)
{
}

PhysicsKit::~PhysicsKit() = default;

void PhysicsKit::ReportError(PhysicsErrorCode code, const char* message, const char* file, int line) const
{
    if (m_ErrorStream)
        m_ErrorStream->ReportError(code, message, file, line);
}

void PhysicsKit::SetParameter(PhysicsParameter parameter, float value)
{
    // This must come before the range tests: NaN compares false with every bound, so value < 0.0f
    // alone would let it be stored.
    if (!std::isfinite(value))
    {
        ReportError(PhysicsErrorCode::InvalidParameter, "PhysicsKit::SetParameter: value is not finite", __FILE__,
                    __LINE__);
        return;
    }
    // Leaving a case by break means refusal and reaches the range report below the switch; an
    // accepted value has to return after its store, or it would be reported too.
    switch (parameter)
    {
    case PhysicsParameter::SkinWidth:
        if (value < 0.0f)
            break;
        m_SkinWidth = value;
        return;
    case PhysicsParameter::DefaultSleepLinearVelocity2:
        if (value < 0.0f)
            break;
        m_SleepLinearVelocity2 = value;
        return;
    case PhysicsParameter::DefaultSleepAngularVelocity2:
        if (value < 0.0f)
            break;
        m_SleepAngularVelocity2 = value;
        return;
    // Any finite value passes, negative ones included: the default itself is -2.
    case PhysicsParameter::BounceThreshold:
        m_BounceThreshold = value;
        return;
    // Zero is refused here, unlike the other bounded parameters, which accept it.
    case PhysicsParameter::MaxAngularVelocity:
        if (value <= 0.0f)
            break;
        m_MaxAngularVelocity = value;
        return;
    case PhysicsParameter::ContinuousCollision:
        m_ContinuousCollision = value;
        return;
    case PhysicsParameter::ContinuousCollisionEpsilon:
        if (value < 0.0f)
            break;
        m_ContinuousCollisionEpsilon = value;
        return;
    case PhysicsParameter::ImprovedSpringSolver:
        m_ImprovedSpringSolver = value;
        return;
    default:
        ReportError(PhysicsErrorCode::InvalidParameter, "PhysicsKit::SetParameter: unknown parameter", __FILE__,
                    __LINE__);
        return;
    }
    ReportError(PhysicsErrorCode::InvalidParameter, "PhysicsKit::SetParameter: value out of range", __FILE__, __LINE__);
}

float PhysicsKit::GetParameter(PhysicsParameter parameter) const
{
    switch (parameter)
    {
    case PhysicsParameter::SkinWidth:
        return m_SkinWidth;
    case PhysicsParameter::DefaultSleepLinearVelocity2:
        return m_SleepLinearVelocity2;
    case PhysicsParameter::DefaultSleepAngularVelocity2:
        return m_SleepAngularVelocity2;
    case PhysicsParameter::BounceThreshold:
        return m_BounceThreshold;
    case PhysicsParameter::MaxAngularVelocity:
        return m_MaxAngularVelocity;
    case PhysicsParameter::ContinuousCollision:
        return m_ContinuousCollision;
    case PhysicsParameter::ContinuousCollisionEpsilon:
        return m_ContinuousCollisionEpsilon;
    case PhysicsParameter::ImprovedSpringSolver:
        return m_ImprovedSpringSolver;
    }
    // Reached by a value that no case names. The 0 is no proof of that, since ContinuousCollision,
    // for one, holds 0 by default.
    return 0.0f;
}

std::unique_ptr<PhysicsScene> PhysicsKit::CreateScene()
{
    return std::make_unique<PhysicsScene>(*this);
}

} // namespace Mirel
