#pragma once

// The software canvas a web page is drawn into: RGBA pixels, top row first,
// straight (not premultiplied) alpha, with one clip rectangle. Everything
// drawn is clipped to it and to the canvas.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mirel
{

struct WebColor
{
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct WebRect
{
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

class WebCanvas
{
public:
    WebCanvas() = default;
    WebCanvas(int width, int height);

    // A new size, every pixel transparent; the clip is the whole canvas.
    void Resize(int width, int height);
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    const uint8_t* GetPixels() const { return m_Pixels.data(); }
    const uint8_t* PixelAt(int x, int y) const { return &m_Pixels[(size_t(y) * size_t(m_Width) + size_t(x)) * 4]; }

    void SetClip(const WebRect& clip);
    void ResetClip();
    const WebRect& GetClip() const { return m_Clip; }

    // Every pixel of the rectangle set to the colour (no blending).
    void Clear(const WebRect& area, WebColor colour);
    // The colour blended over the rectangle.
    void FillRect(const WebRect& area, WebColor colour);
    // An 8-bit coverage mask (rows of `pitch` bytes) tinted with the colour
    // and blended with its top left at (x, y).
    void BlendMask(int x, int y, const uint8_t* mask, int width, int height, int pitch, WebColor colour);
    // An RGBA picture (top row first) scaled to the rectangle (nearest
    // sample), blended.
    void DrawImage(const WebRect& area, const uint8_t* rgba, int width, int height);

private:
    void Blend(uint8_t* pixel, WebColor colour, unsigned coverage);
    bool Clipped(const WebRect& area, int& left, int& top, int& right, int& bottom) const;

    int m_Width = 0;
    int m_Height = 0;
    std::vector<uint8_t> m_Pixels;
    WebRect m_Clip;
};

} // namespace Mirel
