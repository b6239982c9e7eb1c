#pragma once

#include "Platform/physics/PhysicsErrorStream.h"

namespace Mirel
{

// Where the kit's complaints go: errors are logged with the kit's own file
// and line (its debug warnings are dropped), assertions are logged and never
// stop the program, and plain text becomes a log line of the physics
// manager.
class PhysicsErrorLog : public PhysicsErrorStream
{
public:
    void ReportError(PhysicsErrorCode code, const char* message, const char* file, int line) override;
    bool ReportAssertViolation(const char* message, const char* file, int line) override;
    void Print(const char* message) override;
};

} // namespace Mirel
