/*
 * Checks that a call recorder built with false takes over the global GL dispatch table, keeps the
 * arguments and matrix data of the calls made through it, and gives the table back when its scope
 * ends.
 */
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"

#include <gtest/gtest.h>

using namespace Mirel;

TEST(GLESDispatch, RecordingWithoutGLWritesCallsDownAndAnswersZero)
{
    const GLESDispatch before = gGL;
    {
        GLESCallRecorder recorder(false);
        gGL.glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        const float matrix[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        gGL.glLoadMatrixf(matrix);
        gGL.glClearColor(0.5f, 0.25f, 0, 1);
        EXPECT_EQ(gGL.glIsTexture(3), GL_FALSE);
        GLuint name = 77;
        gGL.glGenBuffers(1, &name);
        EXPECT_EQ(name, 77u) << "no output is written";
        ASSERT_EQ(recorder.Calls().size(), 5u);
        // Enums are written as plain decimal numbers: GL_SRC_ALPHA is 0x0302, which is 770, and
        // GL_ONE is 1.
        EXPECT_EQ(recorder.Strings()[0], "glBlendFunc(770, 1)");
        EXPECT_EQ(recorder.Calls()[1].data.size(), 16u);
        EXPECT_EQ(recorder.Calls()[1].data[15], 16.0f);
        EXPECT_EQ(recorder.Strings()[2], "glClearColor(0.5, 0.25, 0, 1)");
        EXPECT_EQ(recorder.Count("glIsTexture", {3}), 1);
        EXPECT_EQ(recorder.Count("glIsTexture", {4}), 0);
    }
    EXPECT_EQ(gGL.glBlendFunc, GetRealGLESDispatch().glBlendFunc) << "the real table is back";
    EXPECT_EQ(before.glEnable, gGL.glEnable);
}
