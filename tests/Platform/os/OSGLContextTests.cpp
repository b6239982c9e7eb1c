#include "Platform/os/OSGLContext.h"

#include <gtest/gtest.h>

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
