#include "Runtime/GUI/GUIStyle.h"

#include "External/shaderlab/Library/BuiltinShaderParamValues.h"

namespace Mirel
{

GUIDrawingState& GetGUIDrawingState()
{
    static GUIDrawingState state;
    return state;
}

Matrix4x4f CalculateGUIClipMatrix(const Rectf& rect)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    if (rect.width > 0.0f && rect.height > 0.0f)
    {
        const float sx = 0.875f / rect.width;
        const float sy = 0.875f / rect.height;
        matrix.Get(0, 0) = sx;
        matrix.Get(0, 3) = 0.0625f - sx * rect.x;
        matrix.Get(1, 1) = sy;
        matrix.Get(1, 3) = 0.0625f - sy * rect.y;
    }
    else
    {
        // Every point onto the transparent border, without an infinite
        // scale (which would make NaN of points on the rectangle's edge).
        matrix.Get(0, 0) = 0.0f;
        matrix.Get(0, 3) = -1.0f;
        matrix.Get(1, 1) = 0.0f;
        matrix.Get(1, 3) = -1.0f;
    }
    // z and w of the texture coordinate are 1.
    matrix.Get(2, 2) = 0.0f;
    matrix.Get(2, 3) = 1.0f;
    return matrix;
}

void SetGUIClipRect(const Rectf& rect)
{
    GetGUIDrawingState().clipRect = rect;
    SetBuiltinMatrix("_GUIClipTextureMatrix", CalculateGUIClipMatrix(rect));
}

const Rectf& GetGUIClipRect()
{
    return GetGUIDrawingState().clipRect;
}

} // namespace Mirel
