#pragma once

// The immediate-mode GUI's drawing state: the GUI colours and enabled flag
// that every style drawing reads, and the device clip rectangle. Everything
// GUI draws is multiplied by a 16 x 16 clip texture whose coordinates come
// from the built-in matrix "_GUIClipTextureMatrix", so that what lies
// outside the clip rectangle disappears.

#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Rectf.h"

namespace Mirel
{

struct GUIDrawingState
{
    bool enabled = true;
    ColorRGBAf tint = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBAf backgroundTint = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBAf contentTint = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    Rectf clipRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
};
GUIDrawingState& GetGUIDrawingState();

// Stores the device clip rectangle (GUI coordinates) and sets the clip
// texture's matrix for it: points inside map into the texture's opaque
// middle, points outside onto its transparent border. An empty rectangle
// clips everything.
void SetGUIClipRect(const Rectf& rect);
const Rectf& GetGUIClipRect();
// The matrix SetGUIClipRect gives the clip texture for a rectangle.
Matrix4x4f CalculateGUIClipMatrix(const Rectf& rect);

} // namespace Mirel
