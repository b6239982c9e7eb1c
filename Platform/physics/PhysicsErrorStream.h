#pragma once

// Where the kit reports what it refuses. The engine implements it; a kit
// without one stays silent. Every refused call keeps the old value.

namespace Mirel
{

enum class PhysicsErrorCode
{
    InvalidParameter = 1, // NaN or infinite values, negative mass or damping, groups above 31
    InvalidOperation = 2, // released handles, operations the object does not support
    OutOfMemory = 3,
    Internal = 4,
    DebugWarning = 206
};

class PhysicsErrorStream
{
public:
    virtual ~PhysicsErrorStream() = default;
    virtual void ReportError(PhysicsErrorCode code, const char* message, const char* file, int line) = 0;
    // Answers whether to stop; the kit continues on false.
    virtual bool ReportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void Print(const char* message) = 0;
};

} // namespace Mirel
