/*
 * Reads and writes small files whole, stores single numbers as property lists in the form of a
 * keyed archive, and tests whether bytes are a usable PNG. The number functions are built on
 * ReadWholeFile and WriteFileAtomically. Failures come back as false, or as 0 for a number, and
 * not as exceptions of their own.
 */
#include "Classes/Social/SocialFiles.h"

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageLoadTarget.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Mirel
{

// Writes the number twice, among the objects and under the root key of $top; ReadArchivedNumber
// takes the second.
std::string ArchivedNumberText(int64_t value)
{
    const std::string number = std::to_string(value);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<plist version=\"1.0\">\n"
           "<dict>\n"
           "\t<key>$archiver</key>\n"
           "\t<string>NSKeyedArchiver</string>\n"
           "\t<key>$objects</key>\n"
           "\t<array>\n"
           "\t\t<string>$null</string>\n"
           "\t\t<integer>" +
           number +
           "</integer>\n"
           "\t</array>\n"
           "\t<key>$top</key>\n"
           "\t<dict>\n"
           "\t\t<key>root</key>\n"
           "\t\t<integer>" +
           number +
           "</integer>\n"
           "\t</dict>\n"
           "\t<key>$version</key>\n"
           "\t<integer>100000</integer>\n"
           "</dict>\n"
           "</plist>\n";
}

// Returns 0 for a missing or malformed file as well as for a stored 0, so a caller cannot tell
// them apart.
int64_t ReadArchivedNumber(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, 64 * 1024))
        return 0;
    const std::string text(bytes.begin(), bytes.end());
    const size_t top = text.find("<key>$top</key>");
    if (top == std::string::npos)
        return 0;
    // Searched from $top onwards, so a root key earlier in the text is not taken.
    const size_t root = text.find("<key>root</key>", top);
    if (root == std::string::npos)
        return 0;
    const std::string open = "<integer>";
    size_t at = root + std::strlen("<key>root</key>");
    while (at < text.size() && std::strchr(" \t\r\n", text[at]))
        ++at;
    // The loop above stops at the end of the text at the latest, so compare gets a valid position
    // even if nothing follows the key.
    if (text.compare(at, open.size(), open) != 0)
        return 0;
    at += open.size();
    const size_t close = text.find("</integer>", at);
    // Twenty characters are enough for the longest value, -9223372036854775808: a sign and 19
    // digits.
    if (close == std::string::npos || close == at || close - at > 20)
        return 0;
    const std::string digits = text.substr(at, close - at);
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success. The end test refuses
    // trailing characters, so "12x" reads as 0.
    errno = 0;
    const long long value = std::strtoll(digits.c_str(), &end, 10);
    if (errno != 0 || end != digits.c_str() + digits.size())
        return 0;
    return value;
}

bool WriteArchivedNumber(const std::string& path, int64_t value)
{
    const std::string text = ArchivedNumberText(value);
    return WriteFileAtomically(path, text.data(), text.size());
}

// Succeeds with no bytes for an empty file, and accepts one of exactly maxBytes. On failure bytes
// is left empty.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t maxBytes)
{
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    // Asked of the open descriptor, so the answer is about the file that will be read. Folders and
    // devices are refused.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || size_t(info.st_size) > maxBytes)
    {
        close(fd);
        return false;
    }
    uint8_t buffer[16384];
    for (;;)
    {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // The size is tested again while reading, because the file may have grown since fstat.
        if (got < 0 || bytes.size() + size_t(got) > maxBytes)
        {
            close(fd);
            bytes.clear();
            return false;
        }
        if (got == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    close(fd);
    return true;
}

// Writes a temporary file and renames it over the path, so a reader finds the old content or the
// new, not a part. The folder must exist already.
bool WriteFileAtomically(const std::string& path, const void* bytes, size_t size)
{
    // Lies beside the target because rename cannot cross file systems; the process ID keeps two
    // processes from sharing one temporary.
    const std::string temporary = path + "." + std::to_string(getpid()) + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const char* at = static_cast<const char*>(bytes);
    size_t left = size;
    bool ok = true;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. With size
    // 0 it is skipped and the file ends up empty.
    while (left > 0)
    {
        const ssize_t wrote = write(fd, at, left);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
        {
            ok = false;
            break;
        }
        at += wrote;
        left -= size_t(wrote);
    }
    // Flushed before the rename, so the new name does not come to stand for data that has not
    // reached the disk.
    ok = ok && fsync(fd) == 0;
    // close comes first in the expression so that it runs even after a failed write.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0)
    {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// True for folders too. Any stat failure, such as a folder that may not be searched, counts as
// absent.
bool FileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

namespace
{
// Pixels in memory for the PNG loader; a size above the cap is refused
// before anything is decoded.
class SocialPictureTarget : public ImageLoadTarget
{
public:
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetTextureFormat() const override { return kTexFormatARGB32; }
    bool HasMipMap() const override { return false; }
    bool InitTexture(int width, int height, int format, int, int imageCount) override
    {
        if (width <= 0 || height <= 0 || width > kMaxSocialPictureSide || height > kMaxSocialPictureSide ||
            format != kTexFormatARGB32 || imageCount != 1)
            return false;
        m_Width = width;
        m_Height = height;
        // Four bytes a pixel: a 50 by 50 picture takes 10,000.
        m_Pixels.assign(size_t(width) * size_t(height) * 4, 0);
        return true;
    }
    bool GetWriteImageReference(ImageReference* image, int imageIndex, int mipLevel) override
    {
        // There are no pixels until InitTexture has accepted a size, and there is just one image
        // with one level.
        if (m_Pixels.empty() || imageIndex != 0 || mipLevel != 0)
            return false;
        *image = ImageReference(m_Width, m_Height, m_Width * 4, kTexFormatARGB32, m_Pixels.data());
        return true;
    }
    void UpdateImageData() override {}

private:
    int m_Width = 0;
    int m_Height = 0;
    std::vector<uint8_t> m_Pixels;
};
} // namespace

// Decodes the whole picture to prove it readable, then drops the pixels with the target. Width and
// height stay 0 on failure.
bool CheckSocialPicturePNG(const std::vector<uint8_t>& bytes, int& width, int& height)
{
    width = height = 0;
    SocialPictureTarget target;
    if (bytes.empty() || !LoadPNGIntoTexture(target, bytes.data(), bytes.size()))
        return false;
    width = target.GetDataWidth();
    height = target.GetDataHeight();
    return true;
}

} // namespace Mirel
