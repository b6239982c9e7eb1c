#pragma once

#include "Runtime/Serialize/GenerateIDFunctor.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Mirel
{

class Object;

// (old instance ID, new instance ID), sorted by old ID without duplicates.
typedef std::vector<std::pair<int, int>> RemapTable;

// Remap options.
enum RemapOptions
{
    // A reference outside the table is kept only when it names a file object.
    kClearNonPersistentReferences = 0x1,
    // A reference flagged kClearReferenceFlag becomes 0.
    kClearFlaggedReferences = 0x4,
};

// Rewrites references through a remap table. First matching rule wins: a
// reference flagged kClearReferenceFlag under kClearFlaggedReferences becomes
// 0; one flagged kKeepReferenceFlag stays; one in the table gets its new ID;
// one flagged kNullOutsideTableFlag becomes 0; without
// kClearNonPersistentReferences it stays; otherwise it stays only when it
// names a file object.
class RemapFunctorVectorMap : public GenerateIDFunctor
{
public:
    RemapFunctorVectorMap(const RemapTable& table, uint32_t options)
        : m_Table(table)
        , m_Options(options)
    {
    }
    int GenerateInstanceID(int instanceID, int metaFlags) override;

private:
    const RemapTable& m_Table;
    uint32_t m_Options;
};

// Replaces every reference of the object through the table.
void RemapReferences(Object& object, const RemapTable& table, uint32_t options);

} // namespace Mirel
