/*
 * Checks how resource images are opened and how byte ranges are handed out from them. Each test
 * builds its files in a scratch folder, mostly as sparse files so that huge lengths cost no disk
 * space, then loads them and asks for ranges. The cases cover the size limit, reading on request,
 * the cap on the bytes held, and paths that are not regular files.
 */
#include "Runtime/Serialize/ResourceImage.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace Mirel
{
namespace
{

class ResourceImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With an empty path, the file names built below would start at the root folder.
        ASSERT_FALSE(m_Scratch.Path().empty());
        m_Folder = m_Scratch.Path();
    }
    // A file of the given length whose first bytes are the text; the rest is
    // a hole that takes no disk space.
    std::string MakeFile(const std::string& name, off_t length, const std::string& text = std::string())
    {
        const std::string path = m_Folder + "/" + name;
        // Truncating on open lets a test reuse one name for several lengths.
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(file, 0);
        EXPECT_EQ(::write(file, text.data(), text.size()), ssize_t(text.size()));
        // Sets the final length after the text is written. A length shorter than the text would
        // cut it off.
        EXPECT_EQ(::ftruncate(file, length), 0);
        ::close(file);
        return path;
    }

    ScratchFolder m_Scratch;
    std::string m_Folder;
    LogCapture m_Log;
};

TEST_F(ResourceImageTest, ImagesBeyondTheAddressableSizeAreRefused)
{
    // Offsets into an image are 32-bit signed: a larger file cannot be
    // addressed and is refused, whatever its size (the 64 GiB case once
    // ended in std::bad_alloc).
    for (off_t length : {off_t(ResourceImage::kMaxSize) + 1, off_t(64) << 30})
    {
        // The first length is 2147483648, one byte over the limit, and the second is 68719476736.
        // The length is part of the message, so each round finds its own message once.
        const std::string path = MakeFile("big.resourceImage", length);
        ResourceImage image;
        EXPECT_FALSE(image.Load(path, false)) << length;
        EXPECT_EQ(image.GetSize(), 0u);
        EXPECT_EQ(image.GetRange(0, 1), nullptr);
        EXPECT_EQ(m_Log.Count("Resource image '" + path + "' is too large (" + std::to_string(length) +
                              " bytes, at most 2147483647): it is not loaded"),
                  1);
    }
}

TEST_F(ResourceImageTest, OnlyTheRangesObjectsAskForAreRead)
{
    // A large sparse image opens without reading it; asking for a range
    // reads that range alone.
    const off_t length = off_t(1) << 30;
    const std::string path = MakeFile("large.resourceImage", length, "head");
    ResourceImage image;
    ASSERT_TRUE(image.Load(path, false));
    EXPECT_EQ(image.GetSize(), size_t(length));
    const unsigned char* head = image.GetRange(0, 4);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(head), 4), "head");
    // The same pointer comes back, so a second request neither reads nor stores the range again.
    EXPECT_EQ(image.GetRange(0, 4), head) << "a range read once is kept";
    // The last 8 bytes lie in the hole, which reads as zeros.
    const unsigned char* tail = image.GetRange(size_t(length) - 8, 8);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tail), 8), std::string(8, '\0'));
    // One byte more than the range that was just granted.
    EXPECT_EQ(image.GetRange(size_t(length) - 8, 9), nullptr) << "past the end";
    // The sum of offset and size wraps around to 1 here, so a bounds check that simply adds the
    // two would accept it.
    EXPECT_EQ(image.GetRange(size_t(-1), 2), nullptr) << "an offset that overflows";
}

TEST_F(ResourceImageTest, RepeatedOverlappingRangesAreBoundedByTheImage)
{
    const std::string path = MakeFile("small.resourceImage", 100, std::string(100, 'x'));
    ResourceImage image;
    ASSERT_TRUE(image.Load(path, false));
    int granted = 0;
    // Each range lies inside the 100 bytes, so only the cap can refuse one. Two ranges hold 180
    // bytes; a third would make 270, over the limit of 200.
    for (size_t offset = 0; offset < 10; ++offset)
        granted += image.GetRange(offset, 90) != nullptr;
    EXPECT_EQ(granted, 2) << "at most twice the image's bytes are held";
    EXPECT_GE(m_Log.CountContaining("the objects ask for more data than the image holds"), 1);
}

TEST_F(ResourceImageTest, WhatIsNotARegularFileIsRefused)
{
    const std::string fifo = m_Folder + "/fifo.resourceImage";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string folder = m_Folder + "/folder.resourceImage";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
    for (const std::string& path : {fifo, folder, m_Folder + "/missing.resourceImage"})
    {
        ResourceImage image;
        EXPECT_FALSE(image.Load(path, false)) << path << " (a FIFO must not hang the open)";
    }
    ::rmdir(folder.c_str());
    EXPECT_EQ(m_Log.Count("Resource image couldn't be loaded completely"), 3);

    ResourceImage streaming;
    // The file does not exist, so success shows that a streaming load does not need to open it.
    EXPECT_TRUE(streaming.Load(m_Folder + "/missing.resourceImage", true)) << "a streaming image keeps only its path";
    EXPECT_EQ(streaming.GetPath(), m_Folder + "/missing.resourceImage");
}

} // namespace
} // namespace Mirel
