#pragma once

#include "Runtime/Serialize/PersistentManager.h"

#include <map>
#include <string>
#include <vector>

namespace Mirel
{

// The persistent manager that identifies files by path name. Path names match
// without regard to case; an index keeps the spelling it was first entered
// under and is never reused.
class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(int cachedBlockLimit)
        : PersistentManager(cachedBlockLimit)
    {
    }

    int InsertExternalReference(const ExternalReference& reference, bool create) override;
    int InsertPathName(const std::string& pathName, bool create) override;
    std::string IndexToPathName(int index) override;
    ExternalReference IndexToExternalReference(int index) override;

private:
    std::map<std::string, int> m_LowerCaseToIndex;
    std::vector<std::string> m_IndexToPathName;
};

} // namespace Mirel
