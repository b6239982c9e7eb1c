#pragma once

#include "Runtime/Serialize/GenerateIDFunctor.h"

#include <set>

namespace Mirel
{

class Object;

// Gathers the objects reachable from one through references flagged to be
// followed (kFollowReferenceFlag). Each object is visited once, which also
// ends cycles.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int>& collected)
        : m_Collected(collected)
    {
    }
    int GenerateInstanceID(int instanceID, int metaFlags) override;

private:
    std::set<int>& m_Collected;
};

// The object and everything it depends on, into the set (the object first).
void CollectDependencies(Object* object, std::set<int>& collected);

} // namespace Mirel
