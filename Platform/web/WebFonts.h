#pragma once

// The faces a web page's text is set in: DejaVu (sans, serif and mono, each
// regular and bold; italic is the regular face slanted), rasterised by
// FreeType into coverage masks that are kept per character.

#include "Platform/web/WebCanvas.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Mirel
{

// The folder of the DejaVu files (the fonts-dejavu-core package's).
extern const char kWebFontFolder[];

class WebFont
{
public:
    ~WebFont();
    WebFont(const WebFont&) = delete;
    WebFont& operator=(const WebFont&) = delete;

    // The face for a CSS family list ("serif", "Courier New, monospace"...),
    // a size in pixels (kept within 1 to 256), bold and italic. Null when
    // no DejaVu file could be read.
    static std::unique_ptr<WebFont> Open(const std::string& family, int pixelSize, bool bold, bool italic);

    int GetAscent() const { return m_Ascent; }
    int GetDescent() const { return m_Descent; }
    int GetHeight() const { return m_Height; }
    int GetXHeight() const { return m_XHeight; }
    int GetPixelSize() const { return m_PixelSize; }

    // The advance of a UTF-8 text in pixels (a malformed byte counts as '?').
    int TextWidth(const char* utf8);
    // Draws the text with its baseline at y.
    void Draw(WebCanvas& canvas, const char* utf8, int x, int baseline, WebColor colour);

    struct Glyph
    {
        std::vector<uint8_t> mask;
        int width = 0, rows = 0, left = 0, top = 0, advance = 0;
    };

private:
    WebFont() = default;
    const Glyph& GetGlyph(uint32_t character);

    struct Face;
    Face* m_Face = nullptr;
    int m_PixelSize = 0;
    int m_Ascent = 0, m_Descent = 0, m_Height = 0, m_XHeight = 0;
    std::unordered_map<uint32_t, Glyph> m_Glyphs;
};

// The next character of a UTF-8 text, moving the cursor; a malformed
// sequence gives '?' and moves past one byte.
uint32_t NextUTF8Character(const char*& cursor);

} // namespace Mirel
