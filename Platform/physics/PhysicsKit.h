#pragma once

// The physics kit: the kit-wide parameters, the error report stream and the
// scenes. Everything runs on the thread that calls it; scenes simulate on the
// calling thread. A scene must be released before its kit.

#include "Platform/physics/PhysicsErrorStream.h"
#include "Platform/physics/PhysicsTypes.h"

#include <memory>

namespace Mirel
{

class PhysicsScene;

class PhysicsKit
{
public:
    // errorStream may be null (errors are then dropped); it must outlive the kit.
    explicit PhysicsKit(PhysicsErrorStream* errorStream = nullptr);
    ~PhysicsKit();
    PhysicsKit(const PhysicsKit&) = delete;
    PhysicsKit& operator=(const PhysicsKit&) = delete;

    // Unknown parameters and non-finite values are refused through the error
    // stream; GetParameter answers 0 for unknown ones.
    void SetParameter(PhysicsParameter parameter, float value);
    float GetParameter(PhysicsParameter parameter) const;

    std::unique_ptr<PhysicsScene> CreateScene();

    PhysicsErrorStream* GetErrorStream() const { return m_ErrorStream; }
    // Reports through the error stream when there is one.
    void ReportError(PhysicsErrorCode code, const char* message, const char* file, int line) const;

private:
    PhysicsErrorStream* m_ErrorStream;
    float m_SkinWidth = 0.01f;
    float m_SleepLinearVelocity2 = 0.15f * 0.15f;
    float m_SleepAngularVelocity2 = 0.14f * 0.14f;
    float m_BounceThreshold = -2.0f;
    float m_MaxAngularVelocity = 7.0f;
    float m_ContinuousCollision = 0.0f;
    float m_ContinuousCollisionEpsilon = 0.01f;
    float m_ImprovedSpringSolver = 1.0f;
};

} // namespace Mirel
