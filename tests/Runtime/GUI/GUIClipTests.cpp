// The GUI clip stack: local and absolute coordinates, children cut at their
// parent's edges, the event's mouse position in the top clip's space, the
// unbalanced-stack and singular-matrix reports, and the clip texture's
// matrix for empty rectangles.

#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/GUIInstallation.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Utilities/LayerState.h"
#include "support/LayerWiringTests.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using namespace Mirel;

// Every event starts with the delta (2, 3), so a test can tell whether a clip call altered it.
InputEvent MouseAt(float x, float y, int type = InputEvent::kMouseDown)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    event.delta = Vector2f(2.0f, 3.0f);
    return event;
}

// Joins all captured messages in order, one a line, so that one comparison checks their wording,
// number and sequence.
std::string Errors(const LogCapture& log)
{
    std::string text;
    for (const CapturedLogMessage& message : log.Messages())
        text += message.message + "\n";
    return text;
}

TEST(GUIClip, AfterBeginLocalAndAbsoluteAgree)
{
    GUIClip clip;
    InputEvent event = MouseAt(30, 40);
    clip.Begin(event, InputEvent::kMouseDown);
    // With only the root on the stack, both conversions leave a point as it is.
    EXPECT_EQ(clip.Clip(Vector2f(5, 6)), Vector2f(5, 6));
    EXPECT_EQ(clip.Unclip(Vector2f(5, 6)), Vector2f(5, 6));
    EXPECT_EQ(event.mousePosition, Vector2f(30, 40));
    EXPECT_EQ(event.delta, Vector2f(2, 3));
    EXPECT_TRUE(clip.GetEnabled());
}

TEST(GUIClip, TheMouseIsInTheTopClipsSpaceAndScrollKeepsItsDelta)
{
    GUIClip clip;
    InputEvent event = MouseAt(30, 40);
    clip.Begin(event, InputEvent::kMouseDown);
    // The push rewrites the event itself: (30, 40) less the clip's corner (10, 20) is (20, 20),
    // which lies inside the 50 x 50 clip and so keeps it enabled.
    clip.Push(event, InputEvent::kMouseDown, Rectf(10, 20, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(event.mousePosition, Vector2f(20, 20));
    EXPECT_EQ(event.delta, Vector2f(2, 3));
    EXPECT_TRUE(clip.GetEnabled());
    InputEvent scroll = MouseAt(30, 40, InputEvent::kScrollWheel);
    scroll.delta = Vector2f(0, 7);
    // This clip nests in the first one, so its corner (100, 100) is already beyond the parent's 50
    // x 50 area.
    clip.Push(scroll, InputEvent::kScrollWheel, Rectf(100, 100, 5, 5), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(scroll.delta, Vector2f(0, 7)) << "a scroll event's delta stays as it came";
    EXPECT_FALSE(clip.GetEnabled()) << "the mouse is outside the new top";
}

TEST(GUIClip, AChildIsCutAtItsParentsEdgeWithoutMovingItsContent)
{
    GUIClip clip;
    InputEvent event = MouseAt(0, 0, InputEvent::kLayout);
    clip.Begin(event, InputEvent::kLayout);
    clip.Push(event, InputEvent::kLayout, Rectf(100, 100, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    const Vector2f before = clip.Unclip(Vector2f(0, 0));
    // In absolute terms the child would span x 80 to 120. The parent starts at 100, so 20 units
    // are cut off, and a scroll offset of -20 makes up for them: local x 20 still lands on 100 +
    // 20 - 20 = 100.
    clip.Push(event, InputEvent::kLayout, Rectf(-20, 10, 40, 30), Vector2f(0, 0), Vector2f(0, 0), false);
    const GUIClip::Entry& child = clip.GetStack().back();
    EXPECT_EQ(child.rect.x, 100.0f) << "cut at the parent's left edge";
    EXPECT_EQ(child.rect.width, 20.0f);
    EXPECT_EQ(child.scrollOffset.x, -20.0f);
    EXPECT_EQ(clip.Unclip(Vector2f(20, 0)), Vector2f(before.x, before.y + 10)) << "its content did not move";

    // The size must stop at zero; simply subtracting the edges of rectangles that don't meet would
    // give a negative one.
    clip.Push(event, InputEvent::kLayout, Rectf(500, 500, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(clip.GetStack().back().rect.width, 0.0f) << "entirely outside: nothing left";
    EXPECT_EQ(clip.GetStack().back().rect.height, 0.0f);
}

TEST(GUIClip, UnbalancedStacksAndSingularMatricesAreReported)
{
    GUIClip clip;
    LogCapture log;
    InputEvent event = MouseAt(0, 0, InputEvent::kRepaint);
    // Nothing has begun yet, so there is no parent to cut against and the push is reported.
    clip.Push(event, InputEvent::kLayout, Rectf(0, 0, 1, 1), Vector2f(0, 0), Vector2f(0, 0), false);
    clip.Begin(event, InputEvent::kLayout);
    // Only the root is left here, and Pop may not remove it; that is the job of End.
    clip.Pop(event, InputEvent::kLayout);
    EXPECT_EQ(clip.GetStack().size(), 1u) << "the root stays";
    clip.Push(event, InputEvent::kLayout, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    // One clip is still open above the root, so this End reports the surplus and leaves one entry.
    clip.End(InputEvent::kRepaint);
    EXPECT_EQ(clip.GetStack().size(), 1u);
    // The first of these two calls closes the remaining entry silently; the second finds the stack
    // empty and is reported.
    clip.End(InputEvent::kLayout);
    clip.End(InputEvent::kLayout);
    // The stack is empty here as well, but with the type kUsed nothing is logged, as the expected
    // text below shows.
    clip.End(InputEvent::kUsed);

    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 1));
    clip.SetMatrix(event, InputEvent::kLayout, scale);
    Matrix4x4f flat;
    // A zero scale on z makes the determinant zero, so the matrix has no inverse and is refused.
    flat.SetScale(Vector3f(1, 1, 0));
    clip.SetMatrix(event, InputEvent::kLayout, flat);
    EXPECT_TRUE(CompareApproximately(clip.GetMatrix(), scale)) << "the previous matrix stays";

    // Five messages in the order of the calls above. The text is matched exactly, so rewording a
    // message means changing it here too.
    EXPECT_EQ(Errors(log), "GUIClip pushing empty stack not allowed.\n"
                           "Invalid GUIClip stack popping\n"
                           "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are "
                           "balanced (type:7)\n"
                           "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are "
                           "balanced (type:8)\n"
                           "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. "
                           "Did you scale by 0 on Z-axis?\n");
}

TEST(GUIClip, TheClipTextureMatrixMapsTheRectangleIntoTheOpaqueMiddle)
{
    // The 100 units of width map onto 0.0625 to 0.9375, which is 0.875 / 100 = 0.00875 a unit: x
    // 110 gives 0.0625 + 100 * 0.00875 = 0.9375. The height does the same over 50 units.
    const Matrix4x4f matrix = CalculateGUIClipMatrix(Rectf(10, 20, 100, 50));
    const Vector3f inside = matrix.MultiplyPoint3(Vector3f(10, 20, 0));
    EXPECT_NEAR(inside.x, 0.0625f, 1e-6f);
    EXPECT_NEAR(inside.y, 0.0625f, 1e-6f);
    const Vector3f corner = matrix.MultiplyPoint3(Vector3f(110, 70, 0));
    EXPECT_NEAR(corner.x, 0.9375f, 1e-6f);
    EXPECT_NEAR(corner.y, 0.9375f, 1e-6f);

    // Zero width would make that scale a division by zero, and the resulting infinities or NaNs
    // could not be sampled sensibly.
    const Matrix4x4f empty = CalculateGUIClipMatrix(Rectf(10, 20, 0, 50));
    // The rectangle's own x, a point left of it and one very far right must all land below zero,
    // so no position shows through an empty clip.
    for (float x : {10.0f, 0.0f, 1e9f})
    {
        const Vector3f mapped = empty.MultiplyPoint3(Vector3f(x, 20, 0));
        EXPECT_TRUE(std::isfinite(mapped.x) && std::isfinite(mapped.y)) << x;
        EXPECT_LT(mapped.x, 0.0f) << "onto the transparent border";
    }
}

// The test executable installs the GUI before its first test, as the
// player does. A second installation, or a reset or a GUI call once it is
// cleaned up, is a wiring fault.
TEST(GUIState, InstalledTwiceOrUsedOrResetWithoutItEndsTheProcessNamingTheLayer)
{
    // The calls are handed over as lambdas because a fault ends the process: made directly here,
    // it would end the test run.
    MirelTest::ExpectLayerWiringFaultsEndTheProcess(
        "GUI", [] { InstallGUI(); }, [] { CleanupGUI(); }, {{"GetGUIClip", [] { GetGUIClip(); }}});
}

} // namespace
