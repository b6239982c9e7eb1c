// Loads the input as JPEG or PNG bytes into a texture of at most 512 x 512
// pixels. A refused input must leave the placeholder; an accepted one its
// own size in RGB24 (JPEG) or ARGB32 (PNG); small accepted images must
// survive a PNG round trip through the engine's encoder unchanged.
//
// With MIREL_FUZZ_WRITE_SEEDS=folder the target first writes a few images
// made by libjpeg and libpng into that folder (tools/fuzz.sh seeds with them).

#include "FuzzSupport.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageEncoding.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/ImageTargetForTests.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace ImageLoaderFuzzer
{

namespace
{

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void WriteSeed(const std::string& folder, const char* name, const std::vector<uint8_t>& bytes)
{
    if (FILE* file = std::fopen((folder + "/" + name).c_str(), "wb"))
    {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

void WriteSeeds(const std::string& folder)
{
    using namespace Mirel;
    std::vector<uint8_t> rgb(16 * 8 * 3), rgba(8 * 8 * 4), grey(8 * 8);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 7);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = uint8_t(i * 13);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint8_t(i * 3);
    WriteSeed(folder, "rgb.jpg", MakeJPEGFixture(16, 8, 3, JCS_RGB, rgb));
    WriteSeed(folder, "progressive.jpg", MakeJPEGFixture(16, 8, 3, JCS_RGB, rgb, true));
    WriteSeed(folder, "grey.jpg", MakeJPEGFixture(8, 8, 1, JCS_GRAYSCALE, grey));
    WriteSeed(folder, "rgba.png", MakePNGFixture(8, 8, PNG_FORMAT_RGBA, rgba));
    WriteSeed(folder, "grey.png", MakePNGFixture(8, 8, PNG_FORMAT_GRAY, grey));
    WriteSeed(folder, "palette.png",
              MakePNGFixture(8, 8, PNG_FORMAT_RGBA_COLORMAP, grey, std::vector<uint8_t>(256 * 4, 90), 256));
}

} // namespace

int Initialize(int*, char***)
{
    if (const char* folder = std::getenv("MIREL_FUZZ_WRITE_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

int TestOneInput(const uint8_t* data, size_t size)
{
    // The layers' records the code under test reaches, as the player makes them.
    MirelFuzz::InstallLayersOnce();
    using namespace Mirel;
    ImageTargetForTests texture(512);
    const bool loaded = LoadMemoryBufferIntoTexture(texture, data, size, false);
    if (texture.updateCount != 1)
        Fail("the texture's pixels were not handed on once");
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    const int format = texture.GetTextureFormat();
    if (!loaded)
    {
        if (width != 8 || height != 8 || format != kTexFormatRGB24 ||
            std::memcmp(texture.Level0().GetImageData(), GetPlaceholderImageRGB24(), 8 * 8 * 3) != 0)
            Fail("a refused image without the placeholder");
        return 0;
    }
    if ((format != kTexFormatRGB24 && format != kTexFormatARGB32) || width <= 0 || height <= 0 || width > 512 ||
        height > 512)
        Fail("an accepted image of a size or format the loaders do not make");
    if (width * height > 64 * 64)
        return 0;

    std::vector<uint8_t> png;
    if (!EncodeImagePNG(texture.Level0(), png))
        Fail("a loaded image that does not encode");
    ImageTargetForTests again(512);
    if (!LoadPNGIntoTexture(again, png.data(), png.size()) || again.GetDataWidth() != width ||
        again.GetDataHeight() != height)
        Fail("an encoded image that does not load");
    Image before(width, height, kTexFormatARGB32), after(width, height, kTexFormatARGB32);
    before.BlitImage(texture.Level0());
    after.BlitImage(again.Level0());
    if (std::memcmp(before.GetImageData(), after.GetImageData(), size_t(width) * size_t(height) * 4) != 0)
        Fail("a PNG round trip changed the pixels");
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_ImageLoader", &TestOneInput, &Initialize);

} // namespace ImageLoaderFuzzer
