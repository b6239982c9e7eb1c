#include "Runtime/Serialize/ResourceImage.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>

namespace Mirel
{

bool ResourceImage::Load(const std::string& path, bool pathOnly)
{
    m_Path = path;
    m_Data.reset();
    m_Size = 0;
    if (pathOnly)
        return true;
    FILE* file = std::fopen(path.c_str(), "rb");
    long length = -1;
    if (file && std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    if (!file || length < 0 || std::fseek(file, 0, SEEK_SET) != 0)
    {
        if (file)
            std::fclose(file);
        ErrorString("Resource image couldn't be loaded completely");
        return false;
    }
    m_Data.reset(new unsigned char[size_t(length) + 1]);
    size_t got = std::fread(m_Data.get(), 1, size_t(length), file);
    std::fclose(file);
    if (got != size_t(length))
    {
        m_Data.reset();
        ErrorString("Resource image couldn't be loaded completely");
        return false;
    }
    m_Size = size_t(length);
    return true;
}

const unsigned char* ResourceImage::GetRange(size_t offset, size_t size) const
{
    if (!m_Data || offset > m_Size || size > m_Size - offset)
        return nullptr;
    return m_Data.get() + offset;
}

} // namespace Mirel
