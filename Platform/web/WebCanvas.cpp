/*
 * Draws into one RGBA byte array by first cutting a rectangle down to the clip and then writing or
 * blending the pixels that remain. Resize, SetClip and ResetClip keep the clip inside the canvas,
 * so bounds that pass Clipped can index the pixels without further checks. Opaque fills take the
 * plain overwrite in Clear, while masks, pictures and translucent fills go pixel by pixel through
 * Blend.
 */
#include "Platform/web/WebCanvas.h"

#include <algorithm>
#include <cstring>

namespace Mirel
{

WebCanvas::WebCanvas(int width, int height)
{
    Resize(width, height);
}

// Negative sizes become 0. The clip is reset last because it copies the new width and height.
void WebCanvas::Resize(int width, int height)
{
    m_Width = std::max(0, width);
    m_Height = std::max(0, height);
    m_Pixels.assign(size_t(m_Width) * size_t(m_Height) * 4, 0);
    ResetClip();
}

// Replaces the former clip rather than narrowing it, so callers that nest clips must intersect
// them first. A clip wholly outside the canvas ends with zero width or height, and Clipped then
// refuses every area.
void WebCanvas::SetClip(const WebRect& clip)
{
    const int left = std::max(0, clip.x), top = std::max(0, clip.y);
    const int right = std::min(m_Width, clip.x + clip.width), bottom = std::min(m_Height, clip.y + clip.height);
    m_Clip = WebRect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

void WebCanvas::ResetClip()
{
    m_Clip = WebRect{0, 0, m_Width, m_Height};
}

// The right and bottom bounds are exclusive. On false the bounds are not a usable rectangle.
bool WebCanvas::Clipped(const WebRect& area, int& left, int& top, int& right, int& bottom) const
{
    left = std::max(area.x, m_Clip.x);
    top = std::max(area.y, m_Clip.y);
    // In 64 bits: a page may give any size.
    right = int(std::min<int64_t>(int64_t(area.x) + area.width, m_Clip.x + m_Clip.width));
    bottom = int(std::min<int64_t>(int64_t(area.y) + area.height, m_Clip.y + m_Clip.height));
    return right > left && bottom > top;
}

void WebCanvas::Blend(uint8_t* pixel, WebColor colour, unsigned coverage)
{
    // An opaque colour at coverage 128 gets alpha 128; a red of 255 over 0 then gives (255 * 128 +
    // 127) / 255 = 128. The added 127 rounds to the nearest value.
    const unsigned alpha = colour.a * coverage / 255;
    if (alpha == 0)
        return;
    const unsigned inverse = 255 - alpha;
    pixel[0] = uint8_t((colour.r * alpha + pixel[0] * inverse + 127) / 255);
    pixel[1] = uint8_t((colour.g * alpha + pixel[1] * inverse + 127) / 255);
    pixel[2] = uint8_t((colour.b * alpha + pixel[2] * inverse + 127) / 255);
    // Cannot pass 255, since alpha and inverse add up to 255.
    pixel[3] = uint8_t(alpha + (pixel[3] * inverse + 127) / 255);
}

void WebCanvas::Clear(const WebRect& area, WebColor colour)
{
    int left, top, right, bottom;
    if (!Clipped(area, left, top, right, bottom))
        return;
    // The first row pixel by pixel, the others copied from it.
    uint8_t* first = &m_Pixels[(size_t(top) * size_t(m_Width) + size_t(left)) * 4];
    for (int x = left; x < right; ++x)
    {
        uint8_t* pixel = first + size_t(x - left) * 4;
        pixel[0] = colour.r;
        pixel[1] = colour.g;
        pixel[2] = colour.b;
        pixel[3] = colour.a;
    }
    const size_t rowBytes = size_t(right - left) * 4;
    for (int y = top + 1; y < bottom; ++y)
        std::memcpy(&m_Pixels[(size_t(y) * size_t(m_Width) + size_t(left)) * 4], first, rowBytes);
}

void WebCanvas::FillRect(const WebRect& area, WebColor colour)
{
    // Blending at alpha 255 would give the same bytes, so the row copy can stand in for it.
    if (colour.a == 255)
    {
        Clear(area, colour);
        return;
    }
    int left, top, right, bottom;
    if (colour.a == 0 || !Clipped(area, left, top, right, bottom))
        return;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            Blend(&m_Pixels[(size_t(y) * size_t(m_Width) + size_t(x)) * 4], colour, 255);
}

void WebCanvas::BlendMask(int x, int y, const uint8_t* mask, int width, int height, int pitch, WebColor colour)
{
    int left, top, right, bottom;
    if (mask == nullptr || !Clipped(WebRect{x, y, width, height}, left, top, right, bottom))
        return;
    for (int py = top; py < bottom; ++py)
    {
        // Counted from the mask's own top, so rows cut off by the clip are skipped, not shifted.
        const uint8_t* row = mask + std::ptrdiff_t(py - y) * pitch;
        for (int px = left; px < right; ++px)
            if (const unsigned coverage = row[px - x])
                Blend(&m_Pixels[(size_t(py) * size_t(m_Width) + size_t(px)) * 4], colour, coverage);
    }
}

void WebCanvas::DrawImage(const WebRect& area, const uint8_t* rgba, int width, int height)
{
    int left, top, right, bottom;
    if (rgba == nullptr || width <= 0 || height <= 0 || area.width <= 0 || area.height <= 0 ||
        !Clipped(area, left, top, right, bottom))
        return;
    for (int py = top; py < bottom; ++py)
    {
        // Stays below height because py - area.y is below area.height. A picture 2 rows high drawn
        // 4 high reads rows 0, 0, 1, 1.
        const int sy = int(int64_t(py - area.y) * height / area.height);
        for (int px = left; px < right; ++px)
        {
            const int sx = int(int64_t(px - area.x) * width / area.width);
            const uint8_t* source = rgba + (size_t(sy) * size_t(width) + size_t(sx)) * 4;
            Blend(&m_Pixels[(size_t(py) * size_t(m_Width) + size_t(px)) * 4],
                  WebColor{source[0], source[1], source[2], source[3]}, 255);
        }
    }
}

} // namespace Mirel
