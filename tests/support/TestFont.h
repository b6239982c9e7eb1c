#pragma once

// Small texture fonts made on the spot for the text tests: every character
// from '!' to '~' is a glyph of known size and advance, the space has an
// advance only, and one kerning pair is set. Lines are 12 units apart.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Misc/Font.h"

namespace MirelTest
{

// Glyph quads: 1 unit right of the pen, 2 below the line's top, 6 wide and
// 8 high; advance 8 (space 4).
const float kGlyphAdvance = 8.0f;
const float kSpaceAdvance = 4.0f;
const float kLineSpacing = 12.0f;

inline Mirel::Font* MakeTestFont(bool withKerning = false)
{
    using namespace Mirel;
    Font* font = static_cast<Font*>(Object::Produce(Font::kClassID));
    font->Reset();
    font->SetGrid(false, 16, 16);
    font->SetLineSpacing(kLineSpacing);
    std::vector<CharacterInfo>& rects = font->GetCharacterRects();
    CharacterInfo space;
    space.index = 32;
    space.width = kSpaceAdvance;
    rects.push_back(space);
    for (unsigned c = 33; c < 127; ++c)
    {
        CharacterInfo info;
        info.index = c;
        // Each glyph's own column of a 128-wide strip.
        info.uv = Rectf(float(c - 32) / 128.0f, 0.0f, 1.0f / 128.0f, 1.0f);
        info.vert = Rectf(1.0f, -2.0f, 6.0f, -8.0f);
        info.width = kGlyphAdvance;
        rects.push_back(info);
    }
    if (withKerning)
        font->GetKerningValues()[{uint16_t('A'), uint16_t('V')}] = -2.0f;
    font->AwakeObject(0);
    return font;
}

} // namespace MirelTest
