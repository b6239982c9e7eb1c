#pragma once

// The immediate-mode GUI's stack of nested clip areas and its GUI matrix.
// Each GUI pass begins with a root clip; groups, scroll views and windows
// push and pop clips. At every change of the top the event's mouse position
// and delta are rewritten into the top clip's local space (the event is the
// record inside the managed event object, so scripts see the change), and
// in a Repaint event the projection, viewport and clip rectangle are set so
// that drawing lands inside the top clip.

#include "Runtime/Input/InputEvent.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"

#include <vector>

namespace Mirel
{

class GUIClip
{
public:
    struct Entry
    {
        Rectf rect;
        Vector2f scrollOffset;
        Vector2f renderOffset;
    };

    GUIClip();

    void Begin(InputEvent& event, int type);
    void End(int type);
    void EndThroughException();
    void Push(InputEvent& event, int type, const Rectf& screenRect, Vector2f scrollOffset, const Vector2f& renderOffset,
              bool resetOffset);
    void Pop(InputEvent& event, int type);
    void SetMatrix(InputEvent& event, int type, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    bool GetEnabled() const { return m_Enabled; }
    const Vector2f& GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }
    // Absolute point to the top clip's local space; (0, 0) with an empty stack.
    Vector2f Clip(const Vector2f& absolute) const;
    // Local point of the top clip to absolute; (0, 0) with an empty stack.
    Vector2f Unclip(const Vector2f& local) const;
    // Moved by the top clip's offsets only (no matrix); zero with an empty stack.
    Rectf Unclip(const Rectf& local) const;

    const std::vector<Entry>& GetStack() const { return m_Stack; }
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }

private:
    void Apply(InputEvent& event, int type);
    void UpdateMouse(InputEvent& event, int type);

    std::vector<Entry> m_Stack;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMousePosition;
    Vector2f m_AbsoluteLastMousePosition;
    Rectf m_VisibleRect;
    bool m_Enabled = false;
};

// The process's clip stack.
GUIClip& GetGUIClip();

} // namespace Mirel
