#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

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

// An image is opened when its serialized file opens, but its bytes are read
// only when an object asks for a range of them: memory follows what the
// file's objects use, not the size of the file on disk.
class ResourceImage
{
public:
    // Sizes and offsets into an image are 32-bit signed values in the data.
    static constexpr uint64_t kMaxSize = 0x7fffffff;

    ResourceImage() = default;
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;
    ~ResourceImage();

    // With pathOnly only the path is kept (the streaming image); otherwise the
    // file is opened and its size taken. False (with the message reported)
    // when it is not a regular file that can be read or is too large.
    bool Load(const std::string& path, bool pathOnly);

    size_t GetSize() const { return m_Size; }
    const std::string& GetPath() const { return m_Path; }
    // The bytes [offset, offset + size) of the image, read on first request
    // and kept while the image lives; null when the range is not wholly
    // inside the image or cannot be read.
    const unsigned char* GetRange(size_t offset, size_t size);

private:
    int m_File = -1;
    size_t m_Size = 0;
    std::string m_Path;
    std::mutex m_Mutex;
    std::map<std::pair<size_t, size_t>, std::unique_ptr<unsigned char[]>> m_Ranges;
    // Bytes held in m_Ranges; never more than twice the image's size.
    size_t m_HeldBytes = 0;
};

// What a class keeps about data streamed from a resource image.
struct StreamedResource
{
    size_t offset = 0;
    size_t size = 0;
    std::string path;
};

} // namespace Mirel
