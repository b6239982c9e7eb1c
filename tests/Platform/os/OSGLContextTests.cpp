#include "Platform/os/OSGLContext.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

using namespace Mirel;

TEST(FitLetterbox, ScalesTheSurfaceToFitTheDrawableCentredWithBarsOnTheSpareSide)
{
    struct Case
    {
        int surfaceWidth, surfaceHeight, drawableWidth, drawableHeight;
        int x, y, width, height;
    };
    const Case cases[] = {
        // Same shape: the whole drawable, scaled or not.
        {640, 960, 640, 960, 0, 0, 640, 960},
        {640, 960, 320, 480, 0, 0, 320, 480},
        // Wider drawable: bars left and right; taller: above and below.
        {640, 960, 800, 960, 80, 0, 640, 960},
        {640, 960, 640, 1200, 0, 120, 640, 960},
        // Odd spare pixel goes to the far side; the scaled side is rounded.
        {640, 960, 641, 960, 0, 0, 640, 960},
        {320, 480, 101, 100, 17, 0, 67, 100},
        // A 1x1 window still shows one pixel; a huge one keeps its proportions
        // without overflowing.
        {640, 960, 1, 1, 0, 0, 1, 1},
        {640, 960, 1, 1000, 0, 499, 1, 2},
        {640, 960, 16384, 16384, 2730, 0, 10923, 16384},
        {16384, 16384, 16384, 1, 8191, 0, 1, 1},
    };
    for (const Case& c : cases)
    {
        const LetterboxRect rect = FitLetterbox(c.surfaceWidth, c.surfaceHeight, c.drawableWidth, c.drawableHeight);
        SCOPED_TRACE(testing::Message() << c.surfaceWidth << "x" << c.surfaceHeight << " in " << c.drawableWidth << "x"
                                        << c.drawableHeight);
        EXPECT_EQ(rect.x, c.x);
        EXPECT_EQ(rect.y, c.y);
        EXPECT_EQ(rect.width, c.width);
        EXPECT_EQ(rect.height, c.height);
    }
}

TEST(FitLetterbox, EmptySizesGiveAnEmptyRectangle)
{
    for (const int size : {0, -1})
    {
        const LetterboxRect a = FitLetterbox(size, 480, 320, 480);
        const LetterboxRect b = FitLetterbox(320, 480, 320, size);
        EXPECT_EQ(a.width * a.height, 0);
        EXPECT_EQ(b.width * b.height, 0);
    }
}

namespace
{

// The shared objects mapped into the process, by path.
std::set<std::string> LoadedObjects()
{
    std::set<std::string> objects;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found)
        {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                static_cast<std::set<std::string>*>(found)->insert(info->dlpi_name);
            return 0;
        },
        &objects);
    return objects;
}

} // namespace

// The last context's end terminates the display (the driver's shader-cache
// writes finish there), which must not unmap the driver: the allocations it
// keeps would then be reported from an unknown module. A context made after
// that still works.
TEST(HeadlessGLContext, TheDriverStaysMappedAfterTheLastContextAndANewOneStillWorks)
{
    std::set<std::string> withContext;
    {
        std::unique_ptr<OSGLContext> context = CreateHeadlessGLContext(OSGLContextConfig());
        if (!context)
            GTEST_SKIP() << "no headless OpenGL ES here";
        ASSERT_TRUE(context->MakeCurrent());
        ASSERT_NE(glGetString(GL_RENDERER), nullptr);
        withContext = LoadedObjects();
    }
    const std::set<std::string> after = LoadedObjects();
    for (const std::string& object : withContext)
        EXPECT_EQ(after.count(object), 1u) << object << " was unloaded with the display";

    std::unique_ptr<OSGLContext> again = CreateHeadlessGLContext(OSGLContextConfig());
    ASSERT_TRUE(again);
    ASSERT_TRUE(again->MakeCurrent());
    const GLubyte* renderer = glGetString(GL_RENDERER);
    ASSERT_NE(renderer, nullptr);
    EXPECT_GT(std::strlen(reinterpret_cast<const char*>(renderer)), 0u);
}
