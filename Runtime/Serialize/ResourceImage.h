#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace Mirel
{

// The companion files of a serialized file ("gpuResourceImage",
// "resourceImage", "streamingResourceImage") that objects point into by
// offset and size.
enum ResourceImageGroup
{
    kGPUResourceImage = 0,
    kResourceImage = 1,
    kStreamingResourceImage = 2,
    kResourceImageGroupCount = 3,
};

class ResourceImage
{
public:
    // With pathOnly only the path is kept (the streaming image); otherwise the
    // whole file is read into memory. False (with the message reported) when
    // it could not be read completely.
    bool Load(const std::string& path, bool pathOnly);

    const unsigned char* GetData() const { return m_Data.get(); }
    size_t GetSize() const { return m_Size; }
    const std::string& GetPath() const { return m_Path; }
    // The range [offset, offset + size) inside the data, or null when it is
    // not wholly inside.
    const unsigned char* GetRange(size_t offset, size_t size) const;

private:
    std::unique_ptr<unsigned char[]> m_Data;
    size_t m_Size = 0;
    std::string m_Path;
};

// What a class keeps about data streamed from a resource image.
struct StreamedResource
{
    size_t offset = 0;
    size_t size = 0;
    std::string path;
};

} // namespace Mirel
