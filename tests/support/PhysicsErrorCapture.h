/*
 * Turns the stream's callbacks into a list that tests read directly: errors keep their code,
 * assert violations join them under the code Internal, and printed text is dropped.
 */
#pragma once

// Records what the physics kit reports through its error stream.

#include "Platform/physics/PhysicsErrorStream.h"

#include <string>
#include <vector>

namespace MirelTest
{

class PhysicsErrorCapture : public Mirel::PhysicsErrorStream
{
public:
    struct Report
    {
        Mirel::PhysicsErrorCode code;
        std::string message;
    };

    void ReportError(Mirel::PhysicsErrorCode code, const char* message, const char*, int) override
    {
        // The text is copied into a std::string, so a report outlives the caller's buffer.
        reports.push_back(Report{code, message});
    }
    bool ReportAssertViolation(const char* message, const char*, int) override
    {
        reports.push_back(Report{Mirel::PhysicsErrorCode::Internal, message});
        return false;
    }
    void Print(const char*) override {}

    size_t Count() const { return reports.size(); }
    void Clear() { reports.clear(); }

    std::vector<Report> reports;
};

} // namespace MirelTest
