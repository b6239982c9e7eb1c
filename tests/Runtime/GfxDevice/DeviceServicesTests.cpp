// Services beside the device: GPU program strings, static-batch indices,
// powers of two and the frame statistics' timing.

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/StaticBatchIndices.h"
#include "Runtime/Utilities/LayerState.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

using namespace Mirel;

TEST(DeviceServices, NextPowerOfTwo)
{
    // Zero stays zero and exact powers are unchanged. The last case rounds up to the top bit, the
    // largest power that 32 bits can hold.
    const unsigned cases[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {256, 256}, {257, 512}, {0x40000001u, 0x80000000u}};
    for (const auto& c : cases)
        EXPECT_EQ(NextPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST(DeviceServices, StripsAreJoinedByDegenerateTriangles)
{
    const uint16_t four[4] = {0, 1, 2, 3};
    const uint16_t five[5] = {10, 11, 12, 13, 14};
    std::vector<uint16_t> list;
    EXPECT_EQ(AppendStripIndices(list, {four, 4, true, 4}), 4);
    // The return value is the strip's own length, although eight indices are added. The pair 3, 10
    // joins the strips and lets the second begin at the even place 6, which keeps its winding. Its
    // odd length of 5 is then padded with another 14, so that a next strip would start evenly too.
    EXPECT_EQ(AppendStripIndices(list, {five, 5, true, 5}), 5);
    EXPECT_EQ(list, (std::vector<uint16_t>{0, 1, 2, 3, 3, 10, 10, 11, 12, 13, 14, 14})) << "4 + 2 + 5 + 1";

    std::vector<uint16_t> triangles;
    const uint16_t a[3] = {0, 1, 2};
    const uint16_t b[3] = {3, 4, 5};
    AppendStripIndices(triangles, {a, 3, false, 3});
    AppendStripIndices(triangles, {b, 3, false, 3});
    EXPECT_EQ(triangles, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5})) << "lists are concatenated";

    // Each call returns the same list, so its content is shared between callers.
    std::vector<uint16_t>& shared = GetStaticBatchIndexList();
    EXPECT_TRUE(shared.empty());
    EXPECT_GE(shared.capacity(), 12288u);
    EXPECT_EQ(&shared, &GetStaticBatchIndexList());
    FreeStaticBatchIndexList();
}

TEST(DeviceServices, ProgramStringsAreClassifiedByPrefix)
{
    // A version in front, such as "3.0-", is skipped before the prefix is compared. The "!!ARBfp"
    // below lacks its own "1.0" and so is not recognized.
    EXPECT_FALSE(IsUnrecognizedGpuProgram("3.0-!!ARBfp1.0\nEND"));
    EXPECT_FALSE(IsUnrecognizedGpuProgram("!!GLES"));
    EXPECT_FALSE(IsUnrecognizedGpuProgram("ps_2_0 dcl"));
    EXPECT_TRUE(IsUnrecognizedGpuProgram("!!ARBvp2.0"));
    EXPECT_TRUE(IsUnrecognizedGpuProgram("3.0-!!ARBfp"));
    EXPECT_TRUE(IsUnrecognizedGpuProgram(""));
    ConsoleCapture console;
    // This old kind counts as recognized but prints a line, which the capture has to be in place
    // to catch.
    EXPECT_FALSE(IsUnrecognizedGpuProgram("!!ATIfs1.0 x"));
    EXPECT_EQ(console.Text(), "@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
    EXPECT_FALSE(IsGpuProgramSupported(nullptr));
}

TEST(DeviceServices, TheProgramCacheReportsEachUnknownTextOnce)
{
    // The program cache outlives a test, so it is reset here and at the end; otherwise the counts
    // below would include programs of other tests.
    ResetLayerStateForTests("graphics device");
    std::vector<GpuProgramError> errors;
    EXPECT_EQ(GetOrCreateGpuProgram("!!ARBvp2.0 something long", errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "Unrecognized program string: !!ARBvp2.0 ...");
    EXPECT_EQ(errors[0].line, -1);
    // The failed text was cached too, so this is a hit that returns null again without a second
    // error.
    EXPECT_EQ(GetOrCreateGpuProgram("!!ARBvp2.0 something long", errors), nullptr);
    EXPECT_EQ(errors.size(), 1u) << "a cached text reports nothing";
    GetOrCreateGpuProgram("", errors);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1].message, "Empty program string");
    GetOrCreateGpuProgram("!!GLES", errors);
    EXPECT_EQ(errors.size(), 2u) << "a known text is no error";
    {
        ConsoleCapture console;
        GetOrCreateGpuProgram("!!error", errors);
        EXPECT_EQ(console.Text(), "Shader had programs with errors, disabling subshader\n");
    }
    EXPECT_EQ(errors.size(), 2u);
    // Five calls with four different texts: the repeated one is the hit, and each of the others
    // counts as created, even those that gave no program.
    EXPECT_EQ(GetGpuProgramCacheStats().hits, 1);
    EXPECT_EQ(GetGpuProgramCacheStats().created, 4);
    ReleaseGpuProgram(nullptr);
    ResetLayerStateForTests("graphics device");
}

TEST(DeviceServices, ParameterSizesGrowByKind)
{
    GpuProgramParameters parameters;
    parameters.AddVectorParam(0, 100, 4);
    parameters.AddMatrixParam(1, 101, 4, 4);
    parameters.AddTextureParam(0, 102, 2);
    // The vector and the matrix take four bytes for each component, 4 * 4 and 4 * 4 * 4; the
    // texture adds 80.
    EXPECT_EQ(parameters.GetMemorySize(), 16 + 64 + 80);
    ASSERT_EQ(parameters.GetMatrixParams().size(), 1u);
    EXPECT_EQ(parameters.GetMatrixParams()[0].name, 101);
    EXPECT_EQ(parameters.GetMatrixParams()[0].index, 1);
}

TEST(DeviceServices, TimingAccumulatesWhileActive)
{
    FakeClock clock;
    GfxDeviceStats stats;
    clock.Advance(1.0);
    // Only the 2.5 seconds between switching on and off count; the 1 second before and the 10
    // after are left out.
    stats.SetTimingActive(true);
    clock.Advance(2.5);
    stats.SetTimingActive(false);
    clock.Advance(10.0);
    EXPECT_FLOAT_EQ(stats.timingSeconds, 2.5f);
    stats.drawCalls = 3;
    stats.renderTextureBytes = 100;
    stats.ResetFrame();
    EXPECT_EQ(stats.drawCalls, 0);
    EXPECT_EQ(stats.renderTextureBytes, 100) << "render-texture memory lives across frames";
}
