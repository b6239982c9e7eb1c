#pragma once

namespace Mirel
{

// Receives every object reference that the reference-visiting transfer walks,
// with the meta flags gathered along its field path, and returns the instance
// ID to store (when the transfer writes back).
class GenerateIDFunctor
{
public:
    virtual int GenerateInstanceID(int instanceID, int metaFlags) = 0;

protected:
    ~GenerateIDFunctor() = default;
};

} // namespace Mirel
