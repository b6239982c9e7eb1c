/*
 * Reads counts, references and raw byte blocks for the binary transfer, and hands out ranges of
 * the selected resource image. Sizes pass through ReadCount before memory is allocated or bytes
 * are skipped, so a bad one becomes 0 and marks the reader corrupted.
 */
#include "Runtime/Serialize/BinaryReadTransfer.h"

#include "Runtime/Utilities/LogAssert.h"

namespace Mirel
{

size_t BinaryReadTransfer::ReadCount(size_t minElementSize)
{
    int32_t count = 0;
    m_Reader.ReadValue(count);
    if (count <= 0)
    {
        if (count < 0)
            m_Reader.CheckAvailable(SIZE_MAX);
        return 0;
    }
    size_t remaining = m_Reader.GetRemaining();
    // Dividing avoids the overflow a multiplication could have. With 10 bytes left and 4 per
    // element, 10 / 4 = 2, so a count of 3 is refused.
    if (minElementSize && size_t(count) > remaining / minElementSize)
    {
        m_Reader.CheckAvailable(SIZE_MAX);
        return 0;
    }
    return size_t(count);
}

int BinaryReadTransfer::ReadReference()
{
    int32_t fileID = 0;
    int32_t pathID = 0;
    m_Reader.ReadValue(fileID);
    m_Reader.ReadValue(pathID);
    if (m_Options & kConvertFileIDs)
        return InstanceIDFromFileAndPathID(fileID, pathID);
    // Without conversion the file ID itself is the result; the path ID was read to keep the
    // position right.
    return fileID;
}

void BinaryReadTransfer::TransferTypelessData(std::vector<unsigned char>& data, const char* name, int metaFlags)
{
    size_t size = ReadCount(1);
    data.resize(size);
    if (size == 0)
        return;
    m_Reader.Read(data.data(), size);
    m_Reader.Align4();
}

void BinaryReadTransfer::SkipTypelessData(const char* name)
{
    size_t size = ReadCount(1);
    if (size == 0)
        return;
    m_Reader.Skip(size);
    m_Reader.Align4();
}

const unsigned char* BinaryReadTransfer::GetResourceImagePointer(size_t offset, size_t size)
{
    const unsigned char* data = m_CurrentResourceImage ? m_CurrentResourceImage->GetRange(offset, size) : nullptr;
    if (!data)
    {
        std::string name = m_Reader.GetCache() ? m_Reader.GetCache()->GetName() : std::string();
        ErrorString("Resource image for '" + name + "' couldn't be loaded!");
    }
    return data;
}

void BinaryReadTransfer::DescribeStreamedData(size_t offset, size_t size, StreamedResource& out) const
{
    out.offset = offset;
    out.size = size;
    // Without an image the path is empty, though offset and size are still filled in.
    out.path = m_CurrentResourceImage ? m_CurrentResourceImage->GetPath() : std::string();
}

} // namespace Mirel
