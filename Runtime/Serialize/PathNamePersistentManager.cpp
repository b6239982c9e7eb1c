/*
 * Gives each path name a file index and turns indices back into names, using a lower-case map for
 * lookup and a vector for the spelling.
 */
#include "Runtime/Serialize/PathNamePersistentManager.h"

#include "Runtime/Utilities/StringUtility.h"

namespace Mirel
{

int PathNamePersistentManager::InsertExternalReference(const ExternalReference& reference, bool create)
{
    // Only the path name decides the match.
    return InsertPathName(reference.pathName, create);
}

int PathNamePersistentManager::InsertPathName(const std::string& pathName, bool create)
{
    const std::string key = ToLowerString(pathName);
    auto found = m_LowerCaseToIndex.find(key);
    if (found != m_LowerCaseToIndex.end())
        return found->second;
    if (!create)
        return -1;
    const int index = int(m_IndexToPathName.size());
    m_LowerCaseToIndex.emplace(key, index);
    m_IndexToPathName.push_back(pathName);
    // Adds the base class's slot for the new index, which its file tables are indexed by.
    AddFileSlot();
    return index;
}

std::string PathNamePersistentManager::IndexToPathName(int index)
{
    // An unknown index gives an empty name, which GetSerializedFileForIndex takes as no file.
    if (index < 0 || size_t(index) >= m_IndexToPathName.size())
        return std::string();
    return m_IndexToPathName[index];
}

ExternalReference PathNamePersistentManager::IndexToExternalReference(int index)
{
    ExternalReference reference;
    reference.pathName = IndexToPathName(index);
    reference.type = 0;
    return reference;
}

} // namespace Mirel
