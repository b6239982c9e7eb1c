// Screenshots as PNG files: rows turned top first, alpha dropped, failures
// reported.

#include "Platform/os/OSPNG.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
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
