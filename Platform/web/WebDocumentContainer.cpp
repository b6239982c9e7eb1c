/*
 * Gives litehtml what it needs to lay out and paint a page: fonts, text widths, viewport facts,
 * picture sizes and drawing calls that end as fills, glyphs and pictures on a WebCanvas. The hdc
 * passed to the drawing methods is that canvas's address, and hFont is a FontHandle made by
 * create_font and freed by delete_font. Pictures are requested once through onImageWanted and
 * found by resolved address when measured or painted. Clips nest in m_Clips and are applied to the
 * canvas member, which must be the canvas given as hdc for them to affect the painting.
 */
#include "Platform/web/WebDocumentContainer.h"

#include <litehtml/url.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Mirel
{

// HTML's usual look: which elements are blocks, list items and table parts,
// headings, lists, links, pre-formatted text and the phrase elements.
const char WebDocumentContainer::kMasterStyleSheet[] = R"CSS(
html, address, blockquote, body, center, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6,
noframes, ol, p, ul, menu, dir, pre, header, footer, section, article, nav, aside, main, figure, figcaption, hgroup,
details, summary, hr, br { display: block; }
head, style, script, title, meta, link, base, template, noscript { display: none; }
body { margin: 8px; }
p { margin-top: 1em; margin-bottom: 1em; }
center { text-align: center; }
blockquote { margin: 1em 40px; }
dd { margin-left: 40px; }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.83em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4 { margin: 1.33em 0; font-weight: bold; }
h5 { font-size: 0.83em; margin: 1.67em 0; font-weight: bold; }
h6 { font-size: 0.67em; margin: 2.33em 0; font-weight: bold; }
ul, ol, menu, dir { margin: 1em 0; padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; margin-top: 0; margin-bottom: 0; }
li { display: list-item; }
pre { white-space: pre; font-family: monospace; margin: 1em 0; }
code, tt, kbd, samp { font-family: monospace; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: 0.83em; }
big { font-size: 1.17em; }
sub { vertical-align: sub; font-size: 0.83em; }
sup { vertical-align: super; font-size: 0.83em; }
a[href] { color: #0000EE; text-decoration: underline; cursor: pointer; }
hr { border: 1px inset #888888; margin: 0.5em auto; }
img { display: inline-block; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
tr { display: table-row; }
td, th { display: table-cell; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
input, button, select, textarea { display: inline-block; }
)CSS";

namespace
{

WebColor ToColour(const litehtml::web_color& colour)
{
    return WebColor{colour.red, colour.green, colour.blue, colour.alpha};
}

WebRect ToRect(const litehtml::position& position)
{
    return WebRect{position.x, position.y, position.width, position.height};
}

// Rectangles that do not meet give zero width or height, not a negative size. The far edges are
// added in 64 bits so that a huge width from a page cannot overflow.
WebRect Intersect(const WebRect& a, const WebRect& b)
{
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = int(std::min<int64_t>(int64_t(a.x) + a.width, int64_t(b.x) + b.width));
    const int bottom = int(std::min<int64_t>(int64_t(a.y) + a.height, int64_t(b.y) + b.height));
    return WebRect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// Tiles drawn for one repeated background at most: a one-pixel picture
// repeated over a tall page must not take the frame.
constexpr int kMaxBackgroundTiles = 4096;

} // namespace

WebDocumentContainer::WebDocumentContainer(int width, int height, float scale)
    : m_Width(width)
    , m_Height(height)
    , m_Scale(scale)
{
}

WebDocumentContainer::~WebDocumentContainer() = default;

// Stores the numbers and nothing more: fonts already created keep their size, and the new values
// count from the next time litehtml asks for a size, length or media feature.
void WebDocumentContainer::SetViewport(int width, int height, float scale)
{
    m_Width = width;
    m_Height = height;
    m_Scale = scale;
}

// With no base yet the reference is returned unchanged, which is also how the first base URL gets
// stored as given.
std::string WebDocumentContainer::Resolve(const std::string& reference) const
{
    if (m_BaseURL.empty())
        return reference;
    return litehtml::resolve(litehtml::url(m_BaseURL), litehtml::url(reference)).string();
}

// Returns 0 when no font could be opened, a value that text_width and draw_text accept as "no
// font". A nonzero handle therefore has a font behind it, and those methods use it without
// checking again.
litehtml::uint_ptr WebDocumentContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                                     litehtml::font_style italic, unsigned int decoration,
                                                     litehtml::font_metrics* fm)
{
    auto handle = std::make_unique<FontHandle>();
    // Weights collapse to two: 400 opens the regular face, 600 and 700 the bold one.
    handle->font = WebFont::Open(faceName ? faceName : "", size, weight >= 600, italic == litehtml::fontStyleItalic);
    if (!handle->font)
        return 0;
    handle->decoration = decoration;
    if (fm)
    {
        fm->ascent = handle->font->GetAscent();
        fm->descent = handle->font->GetDescent();
        fm->height = handle->font->GetHeight();
        fm->x_height = handle->font->GetXHeight();
        // Makes litehtml send the spaces to draw_text too, so an underline runs on between words
        // instead of breaking at each gap.
        fm->draw_spaces = decoration != 0;
    }
    // Ownership passes to the caller as a plain number; it comes back through delete_font.
    return reinterpret_cast<litehtml::uint_ptr>(handle.release());
}

void WebDocumentContainer::delete_font(litehtml::uint_ptr hFont)
{
    delete reinterpret_cast<FontHandle*>(hFont);
}

int WebDocumentContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont)
{
    FontHandle* handle = reinterpret_cast<FontHandle*>(hFont);
    return handle ? handle->font->TextWidth(text) : 0;
}

// Draws the glyphs first and the decoration lines over them. The decoration is a set of flags, so
// one text can carry several lines at once.
void WebDocumentContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                                     litehtml::web_color color, const litehtml::position& pos)
{
    WebCanvas* target = reinterpret_cast<WebCanvas*>(hdc);
    FontHandle* handle = reinterpret_cast<FontHandle*>(hFont);
    if (!target || !handle || !text)
        return;
    WebFont& font = *handle->font;
    const WebColor colour = ToColour(color);
    // The baseline lies one descent above the bottom of the box: a box from y 10 to 30 with a
    // descent of 4 puts it at 26.
    const int baseline = pos.bottom() - font.GetDescent();
    font.Draw(*target, text, pos.x, baseline, colour);
    if (handle->decoration == 0)
        return;
    // A fourteenth of the font size, but at least one pixel: 28 pixels give 2, while 13 would
    // round down to 0 without the limit.
    const int thickness = std::max(1, font.GetPixelSize() / 14);
    const int width = font.TextWidth(text);
    if (handle->decoration & litehtml::font_decoration_underline)
        target->FillRect(WebRect{pos.x, baseline + std::max(1, font.GetDescent() / 3), width, thickness}, colour);
    if (handle->decoration & litehtml::font_decoration_linethrough)
        target->FillRect(WebRect{pos.x, baseline - font.GetXHeight() / 2, width, thickness}, colour);
    if (handle->decoration & litehtml::font_decoration_overline)
        target->FillRect(WebRect{pos.x, pos.y, width, thickness}, colour);
}

// CSS counts 72 points and 96 pixels to the inch, so 12 points are 16 pixels at scale 1 and 24 at
// scale 1.5.
int WebDocumentContainer::pt_to_px(int pt) const
{
    return int(std::lround(double(pt) * 96.0 / 72.0 * m_Scale));
}

// The usual 16 pixels of a browser, scaled; a tiny scale still leaves 1, not a size of zero.
int WebDocumentContainer::get_default_font_size() const
{
    return std::max(1, int(std::lround(16.0 * m_Scale)));
}

const litehtml::tchar_t* WebDocumentContainer::get_default_font_name() const
{
    return "sans-serif";
}

// A marker picture wins when its pixels are there. Until then, or when it cannot be found, the
// marker type's own shape is drawn.
void WebDocumentContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker)
{
    WebCanvas* target = reinterpret_cast<WebCanvas*>(hdc);
    if (!target)
        return;
    if (!marker.image.empty())
    {
        if (const WebPicture* picture = FindPicture(marker.image.c_str(), marker.baseurl))
        {
            target->DrawImage(ToRect(marker.pos), picture->rgba.data(), picture->width, picture->height);
            return;
        }
    }
    const WebColor colour = ToColour(marker.color);
    const WebRect box = ToRect(marker.pos);
    switch (marker.marker_type)
    {
    case litehtml::list_style_type_square:
        target->FillRect(box, colour);
        break;
    case litehtml::list_style_type_circle:
    case litehtml::list_style_type_disc:
    {
        // A round dot (or ring), one row at a time.
        const float radius = float(std::min(box.width, box.height)) / 2.0f;
        const float cx = float(box.x) + float(box.width) / 2.0f, cy = float(box.y) + float(box.height) / 2.0f;
        for (int y = box.y; y < box.y + box.height; ++y)
        {
            // Measured at the middle of the pixel row. In a box 8 high the radius is 4 and the
            // first row lies 3.5 from the centre, so half is sqrt(16 - 12.25), about 1.94, and the
            // run is int(3.87) = 3 pixels wide.
            const float dy = float(y) + 0.5f - cy;
            if (std::fabs(dy) > radius)
                continue;
            const float half = std::sqrt(radius * radius - dy * dy);
            // A ring's rows within 1.5 pixels of its top or bottom are filled across as a disc's
            // are, which closes the outline; the rows between get just their two end pixels.
            if (marker.marker_type == litehtml::list_style_type_disc || std::fabs(dy) > radius - 1.5f)
                target->FillRect(WebRect{int(cx - half), y, std::max(1, int(2 * half)), 1}, colour);
            else
            {
                target->FillRect(WebRect{int(cx - half), y, 1, 1}, colour);
                target->FillRect(WebRect{int(cx + half) - 1, y, 1, 1}, colour);
            }
        }
        break;
    }
    default:
        break;
    }
}

// Must build the address exactly as load_image does, or a loaded picture would not be found under
// its key. The given base may itself be relative, so it is resolved against the page's base first.
// An entry without pixels counts as no picture, so callers need not tell "still wanted" from
// "unknown".
const WebPicture* WebDocumentContainer::FindPicture(const char* src, const char* baseurl) const
{
    if (!src || !*src)
        return nullptr;
    std::string address = src;
    if (baseurl && *baseurl)
        address = litehtml::resolve(litehtml::url(Resolve(baseurl)), litehtml::url(address)).string();
    else
        address = Resolve(address);
    auto found = pictures.find(address);
    return found != pictures.end() && !found->second.rgba.empty() ? &found->second : nullptr;
}

// Fetches nothing itself: it hands the resolved address to onImageWanted, and the picture shows
// once the entry in pictures has its pixels.
void WebDocumentContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool)
{
    if (!src || !*src)
        return;
    std::string address = src;
    if (baseurl && *baseurl)
        address = litehtml::resolve(litehtml::url(Resolve(baseurl)), litehtml::url(address)).string();
    else
        address = Resolve(address);
    // An existing entry means the picture was already asked for, whether or not its pixels came,
    // so a picture used many times is requested once.
    if (pictures.count(address))
        return;
    // The empty entry goes in before the callback runs, so the callback finds it there and a
    // repeated request stops at the check above.
    pictures[address];
    if (onImageWanted)
        onImageWanted(address);
}

// The size is 0 by 0 until the pixels are present, so a layout made before then must be made again
// to give the picture its room. A picture 100 wide reports 150 at scale 1.5, and a loaded one is
// at least 1 by 1.
void WebDocumentContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                                          litehtml::size& sz)
{
    const WebPicture* picture = FindPicture(src, baseurl);
    // In CSS pixels, as the page's lengths are.
    sz.width = picture ? std::max(1, int(std::lround(picture->width * m_Scale))) : 0;
    sz.height = picture ? std::max(1, int(std::lround(picture->height * m_Scale))) : 0;
}

// Paints the colour first and the picture over it, so the colour shows through transparent parts
// and stands alone while the picture is absent.
void WebDocumentContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg)
{
    WebCanvas* target = reinterpret_cast<WebCanvas*>(hdc);
    if (!target)
        return;
    // SetClip replaces the clip, so the current one is kept for the end and also intersected here;
    // otherwise a background could spill out of an enclosing set_clip.
    const WebRect saved = target->GetClip();
    target->SetClip(Intersect(saved, ToRect(bg.clip_box)));
    target->FillRect(ToRect(bg.clip_box), ToColour(bg.color));
    const WebPicture* picture = FindPicture(bg.image.c_str(), bg.baseurl.c_str());
    // The size check also protects the divisions by w and h below.
    if (picture && bg.image_size.width > 0 && bg.image_size.height > 0)
    {
        const int w = bg.image_size.width, h = bg.image_size.height;
        const WebRect clip = ToRect(bg.clip_box);
        int startX = bg.position_x, startY = bg.position_y, endX = startX + w, endY = startY + h;
        if (bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x)
        {
            // Moves the start back by whole tiles to a point left of the clip, keeping the
            // pattern's phase. With startX 25, clip.x 0 and w 10 it subtracts 3 * 10 and starts at
            // -5; the canvas clip cuts off the overhang.
            startX -= ((startX - clip.x) / w + 1) * w;
            endX = clip.x + clip.width;
        }
        if (bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y)
        {
            startY -= ((startY - clip.y) / h + 1) * h;
            endY = clip.y + clip.height;
        }
        // Counts across both loops, row by row from the top. Past the limit the rest of the box
        // keeps the plain colour.
        int tiles = 0;
        for (int y = startY; y < endY && tiles < kMaxBackgroundTiles; y += h)
            for (int x = startX; x < endX && tiles < kMaxBackgroundTiles; x += w, ++tiles)
                target->DrawImage(WebRect{x, y, w, h}, picture->rgba.data(), picture->width, picture->height);
    }
    target->SetClip(saved);
}

// Borders are flat bands laid inside the edges of draw_pos. Any style other than none and hidden
// is painted solid, and corner radii are not used.
void WebDocumentContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                        const litehtml::position& draw_pos, bool)
{
    WebCanvas* target = reinterpret_cast<WebCanvas*>(hdc);
    if (!target)
        return;
    const auto drawn = [](const litehtml::border& side) {
        return side.width > 0 && side.style != litehtml::border_style_none &&
               side.style != litehtml::border_style_hidden;
    };
    const WebRect box = ToRect(draw_pos);
    if (drawn(borders.top))
        target->FillRect(WebRect{box.x, box.y, box.width, borders.top.width}, ToColour(borders.top.color));
    if (drawn(borders.bottom))
        target->FillRect(WebRect{box.x, box.y + box.height - borders.bottom.width, box.width, borders.bottom.width},
                         ToColour(borders.bottom.color));
    // The side bands run the full height and come after the top and bottom ones, so their colours
    // end up in the corners.
    if (drawn(borders.left))
        target->FillRect(WebRect{box.x, box.y, borders.left.width, box.height}, ToColour(borders.left.color));
    if (drawn(borders.right))
        target->FillRect(WebRect{box.x + box.width - borders.right.width, box.y, borders.right.width, box.height},
                         ToColour(borders.right.color));
}

void WebDocumentContainer::set_caption(const litehtml::tchar_t* caption)
{
    title = caption ? caption : "";
}

// A relative base is resolved against the one already set, so the order of calls matters. An empty
// one keeps the old base.
void WebDocumentContainer::set_base_url(const litehtml::tchar_t* base_url)
{
    if (base_url && *base_url)
        m_BaseURL = Resolve(base_url);
}

void WebDocumentContainer::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&)
{
}

// Follows nothing; the target is left in clickedLink, and a click without a URL empties it.
void WebDocumentContainer::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&)
{
    clickedLink = url && *url ? Resolve(url) : "";
}

void WebDocumentContainer::set_cursor(const litehtml::tchar_t*)
{
}

// Works byte by byte. The casts to unsigned char are needed because toupper and tolower are
// undefined for negative values, which bytes above 127 can be where char is signed. Capitalize
// changes the first byte of the given text and no other.
void WebDocumentContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt)
{
    if (tt == litehtml::text_transform_uppercase)
        for (char& c : text)
            c = char(std::toupper(static_cast<unsigned char>(c)));
    else if (tt == litehtml::text_transform_lowercase)
        for (char& c : text)
            c = char(std::tolower(static_cast<unsigned char>(c)));
    else if (tt == litehtml::text_transform_capitalize && !text.empty())
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
}

void WebDocumentContainer::import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&)
{
    // Linked style sheets are not fetched: a page keeps its own styles.
}

// Builds the clip anew from area and the whole stack, since an intersection cannot be undone when
// a clip is popped. Without a canvas the stack is still kept, so pushes and pops stay paired.
void WebDocumentContainer::ApplyClip()
{
    if (!canvas)
        return;
    WebRect clip = area;
    for (const WebRect& rect : m_Clips)
        clip = Intersect(clip, rect);
    canvas->SetClip(clip);
}

void WebDocumentContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool valid_x,
                                    bool valid_y)
{
    WebRect rect = ToRect(pos);
    // An axis that is not valid is left unclipped: it takes the full extent of area, which
    // ApplyClip intersects with anyway.
    if (!valid_x)
        rect.x = area.x, rect.width = area.width;
    if (!valid_y)
        rect.y = area.y, rect.height = area.height;
    m_Clips.push_back(rect);
    ApplyClip();
}

// With the last clip gone, the canvas clip goes back to area. A call on an empty stack does the
// same.
void WebDocumentContainer::del_clip()
{
    if (!m_Clips.empty())
        m_Clips.pop_back();
    ApplyClip();
}

void WebDocumentContainer::get_client_rect(litehtml::position& client) const
{
    client = litehtml::position(0, 0, m_Width, m_Height);
}

// Null tells litehtml to create its own element for the tag.
std::shared_ptr<litehtml::element> WebDocumentContainer::create_element(const litehtml::tchar_t*,
                                                                        const litehtml::string_map&,
                                                                        const std::shared_ptr<litehtml::document>&)
{
    return nullptr;
}

// Decides which media queries match. The sizes are the same numbers get_client_rect reports, so
// queries and layout agree, and the resolution is in dots per inch: 144 at scale 1.5.
void WebDocumentContainer::get_media_features(litehtml::media_features& media) const
{
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = m_Width;
    media.height = media.device_height = m_Height;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = int(std::lround(96.0 * m_Scale));
}

void WebDocumentContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const
{
    language = "en";
    culture = "";
}

} // namespace Mirel
