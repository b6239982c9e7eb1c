/*
 * Maps GUI events and drawing through nested clip rectangles held on a stack. Begin notes the
 * absolute mouse position and lays down a root entry, Push and Pop nest rectangles inside it, and
 * End takes the root off again. Changes made by Begin, Push, Pop and SetMatrix go through Apply,
 * which rewrites the event's mouse for the top entry and, for a repaint, loads the device's
 * projection and view. Entries are kept in coordinates before m_Matrix, so the mouse goes through
 * the inverse matrix before it is compared with them.
 */
#include "Runtime/GUI/GUIClip.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/DrawGUITexture.h"
#include "Runtime/GUI/GUIState.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cmath>

namespace Mirel
{

namespace
{
Vector2f ApplyClipMatrix(const Matrix4x4f& matrix, const Vector2f& point)
{
    Vector3f out;
    if (!MultiplyPointProjective(matrix, Vector3f(point.x, point.y, 0.0f), out))
        return Vector2f(0.0f, 0.0f);
    return Vector2f(out.x, out.y);
}

// Halves go up for either sign: 2.5 becomes 3 and -2.5 becomes -2.
float SnapClip(float value)
{
    return std::floor(value + 0.5f);
}
} // namespace

GUIClip::GUIClip()
{
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
}

Vector2f GUIClip::Clip(const Vector2f& absolute) const
{
    if (m_Stack.empty())
        return Vector2f(0.0f, 0.0f);
    const Entry& top = m_Stack.back();
    const Vector2f p = ApplyClipMatrix(m_InverseMatrix, absolute);
    return Vector2f(p.x - top.rect.x - top.scrollOffset.x, p.y - top.rect.y - top.scrollOffset.y);
}

Vector2f GUIClip::Unclip(const Vector2f& local) const
{
    if (m_Stack.empty())
        return Vector2f(0.0f, 0.0f);
    const Entry& top = m_Stack.back();
    const Vector2f p = ApplyClipMatrix(m_Matrix, local);
    return Vector2f(p.x + top.scrollOffset.x + top.rect.x, p.y + top.scrollOffset.y + top.rect.y);
}

Rectf GUIClip::Unclip(const Rectf& local) const
{
    if (m_Stack.empty())
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const Entry& top = m_Stack.back();
    return Rectf(local.x + top.scrollOffset.x + top.rect.x, local.y + top.scrollOffset.y + top.rect.y, local.width,
                 local.height);
}

void GUIClip::UpdateMouse(InputEvent& event, int type)
{
    if (m_Stack.empty())
        return;
    const Rectf& rect = m_Stack.back().rect;
    // Starts from the stored absolute position, because the event may already hold the local
    // result of an earlier call.
    event.mousePosition = Clip(m_AbsoluteMousePosition);
    const Vector2f p = ApplyClipMatrix(m_InverseMatrix, m_AbsoluteMousePosition);
    // Left and top edges are inside, right and bottom outside, so adjoining clips do not both hold
    // the mouse and an empty one never does.
    m_Enabled = p.x >= rect.x && p.x < rect.x + rect.width && p.y >= rect.y && p.y < rect.y + rect.height;
    // The movement is the difference of two local points, so the matrix scales it: at scale 2, a
    // move from 90 to 100 becomes 50 - 45 = 5. A scroll wheel's delta stays as it came.
    if (type != InputEvent::kScrollWheel)
    {
        const Vector2f last = Clip(m_AbsoluteLastMousePosition);
        event.delta = Vector2f(event.mousePosition.x - last.x, event.mousePosition.y - last.y);
    }
}

void GUIClip::Apply(InputEvent& event, int type)
{
    if (m_Stack.empty())
        return;
    // Text held for one draw was placed for the clip it was drawn in.
    if (type == InputEvent::kRepaint)
        FlushHeldGUIQuads();
    UpdateMouse(event, type);
    const Entry& top = m_Stack.back();
    m_VisibleRect = Rectf(-top.scrollOffset.x, -top.scrollOffset.y, top.rect.width, top.rect.height);
    if (type != InputEvent::kRepaint)
        return;
    ScreenManager* screen = GetScreenManagerPtr();
    GfxDevice* device = GetGfxDevicePtr();
    // The mouse and the visible rectangle are already set by now; returning here skips just the
    // device part, with its divisions by the screen size.
    if (!screen || !device || screen->GetWidth() <= 0 || screen->GetHeight() <= 0)
        return;
    const float screenWidth = float(screen->GetWidth());
    const float screenHeight = float(screen->GetHeight());

    const float w = std::max(top.rect.width, 0.0f);
    const float h = std::max(top.rect.height, 0.0f);
    const float px = SnapClip(top.rect.x - top.renderOffset.x);
    const float py = SnapClip(top.rect.y - top.renderOffset.y);
    // The projection below divides by the clip's size again, so the scale of drawn content does
    // not depend on the clip: 400 wide on a screen of 800 gives 0.5 / 400 = 1 / 800 per unit.
    const float sx = std::trunc(w + 0.5f) / screenWidth;
    const float sy = std::trunc(h + 0.5f) / screenHeight;
    const Vector2f t = ApplyClipMatrix(m_Matrix, Vector2f(px, py));
    Matrix4x4f placement;
    placement.SetScale(Vector3f(sx, sy, 1.0f));
    placement.Get(0, 3) = t.x * sx;
    placement.Get(1, 3) = t.y * sy;

    SetGLViewport(Rectf(0.0f, 0.0f, screenWidth, screenHeight));
    SetGUIClipRect(m_VisibleRect);

    Vector2f o = ApplyClipMatrix(m_Matrix, Vector2f(-top.scrollOffset.x, -top.scrollOffset.y));
    o.x *= sx;
    o.y *= sy;
    const float width = SnapClip(top.rect.width);
    const float height = SnapClip(top.rect.height);
    Matrix4x4f ortho;
    SetOrthoFromRect(Rectf(o.x, o.y + height, width, -height), ortho);
    Matrix4x4f projection = ortho * (placement * m_Matrix);
    if (device->UsesHalfTexelOffset())
    {
        // As the pixel matrix does, with the y term negated.
        projection.Get(0, 3) -= 0.5f * projection.Get(0, 0);
        projection.Get(1, 3) -= 0.5f * projection.Get(1, 1);
    }
    device->SetProjectionMatrix(projection);
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetViewMatrix(identity);
}

void GUIClip::Begin(InputEvent& event, int type)
{
    m_AbsoluteMousePosition = event.mousePosition;
    m_AbsoluteLastMousePosition =
        Vector2f(event.mousePosition.x - event.delta.x, event.mousePosition.y - event.delta.y);
    m_Stack.clear();
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    // The root's scroll offset cancels its origin, so local and absolute coordinates agree under
    // the identity matrix: 250 + 10000 - 10000 = 250.
    m_Stack.push_back(
        {Rectf(-10000.0f, -10000.0f, 40000.0f, 40000.0f), Vector2f(10000.0f, 10000.0f), Vector2f(0.0f, 0.0f)});
    Apply(event, type);
}

void GUIClip::End(int type)
{
    FlushHeldGUIQuads();
    if (m_Stack.size() == 1)
    {
        m_Stack.pop_back();
        return;
    }
    // For an ignored or used event an uneven stack is accepted without an error, and one entry is
    // removed if there is any.
    if (type == InputEvent::kIgnore || type == InputEvent::kUsed)
    {
        if (!m_Stack.empty())
            m_Stack.pop_back();
        return;
    }
    if (m_Stack.empty())
    {
        ErrorString(Format("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are "
                           "balanced (type:%d)",
                           type));
        return;
    }
    ErrorString(Format("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are "
                       "balanced (type:%d)",
                       type));
    m_Stack.pop_back();
}

void GUIClip::EndThroughException()
{
    FlushHeldGUIQuads();
    m_Stack.clear();
}

void GUIClip::Push(InputEvent& event, int type, const Rectf& r, Vector2f s, const Vector2f& ro, bool resetOffset)
{
    if (m_Stack.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const Entry parent = m_Stack.back();
    float left = r.x + parent.rect.x + parent.scrollOffset.x;
    float top = r.y + parent.rect.y + parent.scrollOffset.y;
    float right = left + r.width;
    float bottom = top + r.height;
    // Cutting the left edge moves the scroll offset by the same amount, so the content stays in
    // place. A child at -30, 100 wide, in a wider parent starting at 0 gets left 0, offset -30 and
    // width 70.
    if (left < parent.rect.x)
    {
        s.x += left - parent.rect.x;
        left = parent.rect.x;
    }
    if (top < parent.rect.y)
    {
        s.y += top - parent.rect.y;
        top = parent.rect.y;
    }
    right = std::min(right, parent.rect.x + parent.rect.width);
    bottom = std::min(bottom, parent.rect.y + parent.rect.height);
    // A child wholly outside its parent gets size 0, not a negative one, and is still pushed so
    // that its Pop has an entry to remove.
    const float width = std::max(right, left) - left;
    const float height = std::max(bottom, top) - top;
    const Vector2f renderOffset = resetOffset ? Vector2f(left + s.x + ro.x, top + s.y + ro.y) : parent.renderOffset;
    m_Stack.push_back({Rectf(left, top, width, height), s, renderOffset});
    Apply(event, type);
}

void GUIClip::Pop(InputEvent& event, int type)
{
    // The root entry is left for End to remove.
    if (m_Stack.size() <= 1)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_Stack.pop_back();
    Apply(event, type);
}

void GUIClip::SetMatrix(InputEvent& event, int type, const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    // The inverse is worked out in a local first, so a refused matrix leaves both members as they
    // were.
    if (!InvertMatrix4x4_Full(matrix, inverse))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you "
                    "scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    // With an empty stack the matrix is only stored, and the next Begin sets it back to identity.
    if (!m_Stack.empty())
        Apply(event, type);
}

GUIClip& GetGUIClip()
{
    return gGUIState->clip;
}

} // namespace Mirel
