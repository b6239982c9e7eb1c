// Screenshots as PNG files: rows turned top first, alpha dropped, failures
// reported.

#include "Platform/os/OSPNG.h"
#include "Platform/os/OSProcessSetup.h"
#include "tests/support/ScratchFolder.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Mirel;

TEST(OSPNG, WritesAnRGBImageTopRowFirst)
{
    // 2 x 2 pixels as the GL reads them: bottom row first.
    const unsigned char rgba[] = {255, 0, 0,   10, 0,   255, 0,   20,  // bottom: red, green
                                  0,   0, 255, 30, 255, 255, 255, 40}; // top: blue, white
    const std::string path = "/tmp/mirel-ospng-" + std::to_string(::getpid()) + ".png";
    std::string error;
    ASSERT_TRUE(WritePNGFromRGBABottomUp(path, rgba, 2, 2, error)) << error;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, 0u) << "screenshots carry no alpha";
    EXPECT_NE(image.format & PNG_FORMAT_FLAG_COLOR, 0u);
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    const std::vector<unsigned char> expected = {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};
    EXPECT_EQ(pixels, expected) << "the file's first row is the image's top row";
    std::remove(path.c_str());
}

TEST(OSPNG, ReportsAFileThatCannotBeWritten)
{
    const unsigned char rgba[4] = {0, 0, 0, 255};
    std::string error;
    EXPECT_FALSE(WritePNGFromRGBABottomUp("/nonexistent-folder/shot.png", rgba, 1, 1, error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(WritePNGFromRGBABottomUp("/tmp/unused.png", rgba, 0, 1, error)) << "no pixels";
    EXPECT_FALSE(error.empty());
}

namespace
{

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the write in a child process under a 1 KiB file-size limit; its exit
// status: 0 the write failed with EFBIG's text, 1 it succeeded, 2 another
// failure. A child ended by SIGXFSZ is reported as such.
int WriteUnderFileSizeLimit(const std::string& path, bool ignoreSignal)
{
    const pid_t child = fork();
    if (child == 0)
    {
        if (ignoreSignal)
            IgnoreFileSizeLimitSignal();
        const rlimit limit = {1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Noise does not compress: the file is far above the limit.
        std::vector<unsigned char> rgba(64 * 64 * 4);
        unsigned state = 12345;
        for (unsigned char& byte : rgba)
            byte = static_cast<unsigned char>((state = state * 1103515245u + 12345u) >> 16);
        std::string error;
        const bool written = WritePNGFromRGBABottomUp(path, rgba.data(), 64, 64, error);
        _exit(written ? 1 : error == std::strerror(EFBIG) ? 0 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return 100 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(OSPNG, AnImageCutShortByTheFileSizeLimitFailsAndLeavesTheOldFile)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder.File("shot.png");
    std::ofstream(path) << "the shot before";

    EXPECT_EQ(100 + SIGXFSZ, WriteUnderFileSizeLimit(path, false)) << "the signal ends a process that keeps it";
    // Killed, that process left its partial file: only the run that ignores
    // the signal is asked to clean up.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        if (entry.path().filename() != "shot.png")
            std::filesystem::remove(entry.path());
    EXPECT_EQ(0, WriteUnderFileSizeLimit(path, true)) << "ignored, the write fails with EFBIG";
    EXPECT_EQ("the shot before", ReadAll(path)) << "the named file is never written in part";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(std::vector<std::string>{"shot.png"}, names) << "nothing is left beside it";
}
