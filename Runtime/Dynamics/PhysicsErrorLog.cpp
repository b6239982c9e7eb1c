#include "Runtime/Dynamics/PhysicsErrorLog.h"

#include "Runtime/Utilities/LogAssert.h"

namespace Mirel
{

void PhysicsErrorLog::ReportError(PhysicsErrorCode code, const char* message, const char* file, int line)
{
    if (code == PhysicsErrorCode::DebugWarning)
        return;
    ReportLogMessage(message ? message : "", 0, file ? file : "", line, kLogModeError, 0, 0);
}

bool PhysicsErrorLog::ReportAssertViolation(const char* message, const char* file, int line)
{
    ReportLogMessage(message ? message : "", 0, file ? file : "", line, kLogModeAssertion, 0, 0);
    return false;
}

void PhysicsErrorLog::Print(const char* message)
{
    // The kit's plain text is logged as the physics manager's, whose stream
    // this is; it carries no line of its own.
    ReportLogMessage(message ? message : "", 0, "Runtime/Dynamics/PhysicsManager", 0, kLogModeInfo, 0, 0);
}

} // namespace Mirel
