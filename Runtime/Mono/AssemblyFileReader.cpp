#include "Runtime/Mono/AssemblyFileReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Mirel
{

namespace
{

// Closes the descriptor when the read is done, whichever way.
struct FileDescriptor
{
    int fd;
    ~FileDescriptor()
    {
        if (fd >= 0)
            close(fd);
    }
};

std::string At(const char* what, uint64_t offset)
{
    return std::string(what) + " (at byte " + std::to_string(offset) + ")";
}

// Little-endian fields of the image, read only after a bounds test.
class ImageBytes
{
public:
    explicit ImageBytes(const std::vector<char>& bytes)
        : m_Bytes(bytes)
    {
    }
    uint64_t Size() const { return m_Bytes.size(); }
    bool Has(uint64_t offset, uint64_t length) const { return offset <= Size() && length <= Size() - offset; }
    uint32_t U8(uint64_t offset) const { return uint8_t(m_Bytes[size_t(offset)]); }
    uint32_t U16(uint64_t offset) const { return U8(offset) | (U8(offset + 1) << 8); }
    uint32_t U32(uint64_t offset) const { return U16(offset) | (U16(offset + 2) << 16); }
    uint64_t U64(uint64_t offset) const { return uint64_t(U32(offset)) | (uint64_t(U32(offset + 4)) << 32); }

private:
    const std::vector<char>& m_Bytes;
};

struct Section
{
    uint32_t virtualAddress;
    uint32_t rawSize;
    uint32_t rawOffset;
};

// The file offset of the range [rva, rva + length), which must lie in the
// raw data of one section, as the runtime maps it.
bool MapRange(const std::vector<Section>& sections, uint32_t rva, uint32_t length, uint64_t& offset)
{
    for (const Section& section : sections)
    {
        const uint64_t start = section.virtualAddress;
        const uint64_t end = start + section.rawSize;
        if (rva >= start && uint64_t(rva) + length <= end)
        {
            offset = section.rawOffset + (uint64_t(rva) - start);
            return true;
        }
    }
    return false;
}

bool CheckMetadataRoot(const ImageBytes& image, uint64_t root, uint32_t size, std::string& error)
{
    if (size < 20 || image.U32(root) != 0x424A5342) // "BSJB"
    {
        error = At("no metadata signature", root);
        return false;
    }
    const uint32_t versionLength = image.U32(root + 12);
    if (versionLength > 255 || uint64_t(versionLength) + 20 > size)
    {
        error = At("bad metadata version length", root + 12);
        return false;
    }
    const uint32_t streamCount = image.U16(root + 18 + versionLength);
    uint64_t header = root + 20 + versionLength;
    const uint64_t end = root + size;
    bool tables = false;
    bool strings = false;
    for (uint32_t i = 0; i < streamCount; ++i)
    {
        if (header + 8 > end)
        {
            error = At("metadata stream headers run past the metadata", header);
            return false;
        }
        const uint32_t offset = image.U32(header);
        const uint32_t length = image.U32(header + 4);
        if (uint64_t(offset) + length > size)
        {
            error = At("metadata stream runs past the metadata", header);
            return false;
        }
        std::string name;
        uint64_t at = header + 8;
        while (at < end && at < header + 8 + 32 && image.U8(at) != 0)
            name += char(image.U8(at++));
        if (at >= end || image.U8(at) != 0)
        {
            error = At("unterminated metadata stream name", header + 8);
            return false;
        }
        if (name == "#~" || name == "#-")
        {
            // The table header and one row count for each table present.
            if (length < 24)
            {
                error = At("metadata table stream too short", header);
                return false;
            }
            const uint64_t tableStream = root + offset;
            uint64_t present = image.U64(tableStream + 8);
            int tableCount = 0;
            for (; present != 0; present &= present - 1)
                ++tableCount;
            if (24 + uint64_t(tableCount) * 4 > length)
            {
                error = At("metadata table row counts run past their stream", tableStream);
                return false;
            }
            tables = true;
        }
        else if (name == "#Strings")
            strings = true;
        header = ((at + 1) + 3) & ~uint64_t(3);
    }
    if (!tables || !strings)
    {
        error = At("metadata without its table or string stream", root);
        return false;
    }
    return true;
}

} // namespace

bool AssemblyFileReader::ReadFile(const std::string& path, std::vector<char>& bytes, std::string& error)
{
    bytes.clear();
    // Non-blocking, so that opening a pipe does not wait for a writer; the
    // type is checked on the open file, so it cannot change in between.
    FileDescriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0)
    {
        error = errno == ENOENT ? std::string() : std::string(std::strerror(errno));
        return false;
    }
    struct stat status;
    if (fstat(file.fd, &status) != 0)
    {
        error = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode))
    {
        error = "not a regular file";
        return false;
    }
    if (uint64_t(status.st_size) > kMaxFileSize)
    {
        error = "too large (" + std::to_string(uint64_t(status.st_size)) + " bytes, at most " +
                std::to_string(kMaxFileSize) + ")";
        return false;
    }
    // The size is the bound: a file that grows while it is read is cut
    // there, one that shrinks ends early.
    bytes.resize(size_t(status.st_size));
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t got = read(file.fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            error = std::strerror(errno);
            bytes.clear();
            return false;
        }
        if (got == 0)
            break;
        done += size_t(got);
    }
    bytes.resize(done);
    return true;
}

bool AssemblyFileReader::CheckImage(const std::vector<char>& bytes, std::string& error)
{
    const ImageBytes image(bytes);
    if (!image.Has(0, 0x40) || image.U16(0) != 0x5A4D) // "MZ"
    {
        error = At("no DOS header", 0);
        return false;
    }
    const uint64_t pe = image.U32(0x3C);
    if (!image.Has(pe, 24) || image.U32(pe) != 0x00004550) // "PE\0\0"
    {
        error = At("no PE signature", 0x3C);
        return false;
    }
    const uint32_t sectionCount = image.U16(pe + 6);
    const uint32_t optionalSize = image.U16(pe + 20);
    const uint64_t optional = pe + 24;
    if (!image.Has(optional, optionalSize) || optionalSize < 2)
    {
        error = At("optional header runs past the file", pe + 20);
        return false;
    }
    const uint32_t magic = image.U16(optional);
    uint64_t directories = 0;
    uint64_t directoryCountAt = 0;
    if (magic == 0x10B)
    {
        directories = optional + 96;
        directoryCountAt = optional + 92;
    }
    else if (magic == 0x20B)
    {
        directories = optional + 112;
        directoryCountAt = optional + 108;
    }
    else
    {
        error = At("unknown optional header kind", optional);
        return false;
    }
    // The CLI header is data directory 14.
    const uint64_t cliDirectory = directories + 14 * 8;
    if (cliDirectory + 8 > optional + optionalSize || image.U32(directoryCountAt) < 15)
    {
        error = At("no CLI header directory", directoryCountAt);
        return false;
    }
    const uint64_t sectionTable = optional + optionalSize;
    if (sectionCount == 0 || sectionCount > 96 || !image.Has(sectionTable, uint64_t(sectionCount) * 40))
    {
        error = At("bad section table", pe + 6);
        return false;
    }
    std::vector<Section> sections;
    for (uint32_t i = 0; i < sectionCount; ++i)
    {
        const uint64_t entry = sectionTable + uint64_t(i) * 40;
        Section section{image.U32(entry + 12), image.U32(entry + 16), image.U32(entry + 20)};
        if (!image.Has(section.rawOffset, section.rawSize))
        {
            error = At("section data runs past the file", entry);
            return false;
        }
        sections.push_back(section);
    }

    uint64_t cli = 0;
    const uint32_t cliSize = image.U32(cliDirectory + 4);
    if (cliSize < 72 || !MapRange(sections, image.U32(cliDirectory), 72, cli) || image.U32(cli) < 72)
    {
        error = At("bad CLI header", cliDirectory);
        return false;
    }
    // Metadata, resources and strong-name signature: each within a section.
    const uint32_t metadataSize = image.U32(cli + 12);
    uint64_t metadata = 0;
    if (!MapRange(sections, image.U32(cli + 8), metadataSize, metadata))
    {
        error = At("metadata outside the image", cli + 8);
        return false;
    }
    for (uint32_t field : {24u, 32u})
    {
        uint64_t ignored = 0;
        const uint32_t rva = image.U32(cli + field);
        const uint32_t size = image.U32(cli + field + 4);
        if ((rva != 0 || size != 0) && !MapRange(sections, rva, size, ignored))
        {
            error = At("CLI header range outside the image", cli + field);
            return false;
        }
    }
    return CheckMetadataRoot(image, metadata, metadataSize, error);
}

} // namespace Mirel
