/*
 * Builds a GUI skin as JSON description objects, with its background images given as small colour
 * grids. AddGameSkin appends the background textures, then the script object, then the skin whose
 * styles come from SlotStyle. The objects are tied together by label: SlotStyle names a
 * background, Look turns the name into a reference, and Panel gives the texture that same name as
 * its label. A background must therefore be spelt alike in the table and in SlotStyle. The helpers
 * share no state and return new JSON values; only the description passed in is changed.
 */
#include "tools/databuilder/GameSkin.h"

#include "tools/databuilder/GUISkinNames.h"

#include <string>

namespace Mirel
{

using nlohmann::json;

namespace
{

// Local IDs of the built-in resource table.
constexpr int kSkinID = 11000;
constexpr int kSkinScriptID = 12001;

// Used for text, cursor and selection colours, with components from 0 to 1. The panels' colours
// are a different form, arrays of four whole numbers up to 255.
json Colour(float r, float g, float b, float a = 1.0f)
{
    return json{{"r", r}, {"g", g}, {"b", b}, {"a", a}};
}

// The order is left, right, top, bottom, so Insets(8, 8, 20, 8) has its 20 at the top.
json Insets(int left, int right, int top, int bottom)
{
    return json{{"m_Left", left}, {"m_Right", right}, {"m_Top", top}, {"m_Bottom", bottom}};
}

json Insets(int all)
{
    return Insets(all, all, all, all);
}

// A 12 x 12 panel: a 4-pixel frame round a fill, so that a style border of
// 4 keeps the frame unstretched.
json Panel(int id, const char* name, json frame, json fill)
{
    // Three by three cells over 12 x 12 texels make each cell 4 x 4. Only the middle cell, row 1
    // and column 1, takes the fill; the eight round it form the frame.
    json rows = json::array();
    for (int row = 0; row < 3; ++row)
    {
        json cells = json::array();
        for (int column = 0; column < 3; ++column)
            cells.push_back(row == 1 && column == 1 ? fill : frame);
        rows.push_back(cells);
    }
    json settings{{"m_FilterMode", 0}, {"m_Aniso", 1}, {"m_MipBias", 0}, {"m_WrapMode", 1}};
    // The label is what the references made by Look resolve to, so it has to be the plain
    // background name.
    return json{{"id", id},
                {"label", name},
                {"class", "Texture2D"},
                {"fields",
                 {{"m_Name", name},
                  {"m_TextureSettings", settings},
                  {"image data", {{"grid", {{"width", 12}, {"height", 12}, {"colors", rows}}}}}}}};
}

json Look(const char* background, json textColour)
{
    // No background becomes a JSON null, which the encoder writes as an empty reference. The text
    // colour is given either way.
    return json{{"m_Background", background ? json{{"ref", background}} : json()}, {"m_TextColor", textColour}};
}

// The callers fill this by position, so the order of the members matters: {"window", nullptr,
// nullptr, nullptr, "window on"} sets normal and onNormal. Members left off the end stay null.
struct StyleLooks
{
    const char* normal = nullptr;
    const char* hover = nullptr;
    const char* active = nullptr;
    const char* focused = nullptr;
    const char* onNormal = nullptr;
    const char* onHover = nullptr;
    const char* onActive = nullptr;
};

json Style(const StyleLooks& looks, json text, json hoverText)
{
    // Writes out a complete style with neutral values, and SlotStyle then overrides what a slot
    // needs. It has to be complete because the encoder takes no defaults inside a value that the
    // description gives. There is no separate look for focused while on, so m_OnFocused repeats
    // the focused background.
    return json{{"m_Normal", Look(looks.normal, text)},
                {"m_Hover", Look(looks.hover, hoverText)},
                {"m_Active", Look(looks.active, hoverText)},
                {"m_Focused", Look(looks.focused, hoverText)},
                {"m_OnNormal", Look(looks.onNormal, text)},
                {"m_OnHover", Look(looks.onHover, hoverText)},
                {"m_OnActive", Look(looks.onActive, hoverText)},
                {"m_OnFocused", Look(looks.focused, hoverText)},
                {"m_Border", Insets(0)},
                {"m_Padding", Insets(0)},
                {"m_Margin", Insets(0)},
                {"m_Overflow", Insets(0)},
                {"m_Font", json()},
                {"m_ImagePosition", 0},
                {"m_Alignment", 0},
                {"m_WordWrap", 0},
                {"m_Clipping", 1},
                {"m_ContentOffset", {{"x", 0}, {"y", 0}}},
                {"m_ClipOffset", {{"x", 0}, {"y", 0}}},
                {"m_FixedWidth", 0},
                {"m_FixedHeight", 0},
                {"m_FontSize", 0},
                {"m_FontStyle", 0},
                {"m_StretchWidth", 1},
                {"m_StretchHeight", 0}};
}

// The style of one slot, by its name in the skin's cache.
json SlotStyle(const std::string& slot)
{
    const json light = Colour(0.9f, 0.9f, 0.9f);
    const json white = Colour(1, 1, 1);
    json style;
    if (slot == "box")
    {
        // Only the normal state has a background, and the text colour is the same in every state.
        style = Style({"box"}, Colour(0.8f, 0.8f, 0.8f), Colour(0.8f, 0.8f, 0.8f));
        style["m_Border"] = Insets(4);
        style["m_Padding"] = Insets(4);
        style["m_Margin"] = Insets(4);
        style["m_Alignment"] = 1;
    }
    else if (slot == "button" || slot == "toggle")
    {
        // A pressed button looks the same whether it is on or off, while a toggle has a separate
        // pressed look for on. Neither has a focused background.
        StyleLooks looks = slot == "button" ? StyleLooks{"button",    "button hover",    "button active", nullptr,
                                                         "button on", "button on hover", "button active"}
                                            : StyleLooks{"toggle",    "toggle hover",    "toggle active",   nullptr,
                                                         "toggle on", "toggle on hover", "toggle on active"};
        style = Style(looks, light, white);
        style["m_Border"] = Insets(4);
        // Wider at the sides than above and below: 6 left and right, 3 top and bottom.
        style["m_Padding"] = Insets(6, 6, 3, 3);
        style["m_Margin"] = Insets(4);
        style["m_Alignment"] = 4;
    }
    else if (slot == "label")
    {
        // An empty StyleLooks leaves every background null, so a label is drawn as text alone.
        style = Style({}, light, light);
        style["m_Padding"] = Insets(3);
        style["m_Margin"] = Insets(4);
    }
    else if (slot == "window")
    {
        style = Style({"window", nullptr, nullptr, nullptr, "window on"}, light, white);
        style["m_Border"] = Insets(4);
        style["m_Padding"] = Insets(8, 8, 20, 8);
        style["m_Alignment"] = 1;
    }
    else if (slot == "textfield" || slot == "textarea")
    {
        // The highlighted background serves both the focused and the on state. The text area
        // shares all of this and differs only in wrapping its words.
        style = Style({"textfield", "textfield hover", nullptr, "textfield on", "textfield on"}, light, white);
        style["m_Border"] = Insets(4);
        style["m_Padding"] = Insets(4);
        style["m_Margin"] = Insets(4);
        style["m_WordWrap"] = slot == "textarea" ? 1 : 0;
    }
    else if (slot == "horizontalslider" || slot == "verticalslider")
    {
        const bool horizontal = slot == "horizontalslider";
        style = Style({horizontal ? "horizontalslider" : "verticalslider"}, light, light);
        style["m_Border"] = Insets(4);
        style["m_Margin"] = Insets(4);
        // A slider is fixed at 12 across its track, the size of the panel texture, and stretches
        // along it. For the horizontal one that means height 12, m_StretchWidth 1 and
        // m_StretchHeight 0.
        style[horizontal ? "m_FixedHeight" : "m_FixedWidth"] = 12;
        style["m_StretchWidth"] = horizontal ? 1 : 0;
        style["m_StretchHeight"] = horizontal ? 0 : 1;
    }
    else if (slot == "horizontalsliderthumb" || slot == "verticalsliderthumb")
    {
        // One set of thumb backgrounds serves both directions. The thumb is 10 long in the
        // direction it moves and 12 across, matching the 12 of the track.
        style = Style({"slider thumb", "slider thumb hover", "slider thumb active"}, light, light);
        style["m_Border"] = Insets(4);
        style["m_FixedWidth"] = slot == "horizontalsliderthumb" ? 10 : 12;
        style["m_FixedHeight"] = slot == "horizontalsliderthumb" ? 12 : 10;
    }
    else if (slot == "horizontalscrollbar" || slot == "verticalscrollbar")
    {
        const bool horizontal = slot == "horizontalscrollbar";
        style = Style({horizontal ? "horizontal scrollbar" : "vertical scrollbar"}, light, light);
        style["m_Border"] = Insets(4);
        // The smaller margin of 1 is at the top of a horizontal bar and at the left of a vertical
        // one, the sides that normally face the scrolled content.
        style["m_Margin"] = horizontal ? Insets(4, 4, 1, 4) : Insets(1, 4, 4, 4);
        style[horizontal ? "m_FixedHeight" : "m_FixedWidth"] = 15;
        style["m_StretchWidth"] = horizontal ? 1 : 0;
        style["m_StretchHeight"] = horizontal ? 0 : 1;
    }
    else if (slot == "horizontalscrollbarthumb" || slot == "verticalscrollbarthumb")
    {
        const bool horizontal = slot == "horizontalscrollbarthumb";
        style = Style({horizontal ? "horizontal scrollbar thumb" : "vertical scrollbar thumb"}, light, light);
        style["m_Border"] = Insets(4);
        // Matches the 15 of the bar across its track. The length is not fixed, so the other
        // dimension keeps the 0 from Style.
        style[horizontal ? "m_FixedHeight" : "m_FixedWidth"] = 15;
    }
    else
    {
        // The scrollbars' end buttons (none: no size) and the scroll view.
        style = Style({}, light, light);
    }
    // Set after the chain, because every branch replaces the whole style and would drop a name
    // given earlier.
    style["m_Name"] = slot;
    return style;
}

} // namespace

void AddGameSkin(json& description)
{
    // New objects go behind those already there. If the description has no "objects" yet, this
    // creates a null, which the first push_back turns into an array.
    json& objects = description["objects"];
    // One row of the table below. The name becomes both the texture's name and its label; frame
    // and fill are red, green, blue and alpha up to 255.
    struct Background
    {
        int id;
        const char* name;
        json frame;
        json fill;
    };
    // The backgrounds under the built-in resource table's IDs.
    const Background backgrounds[] = {
        {11001, "box", {90, 90, 90, 230}, {40, 40, 40, 200}},
        {11002, "button active", {230, 230, 230, 255}, {60, 60, 120, 255}},
        {11003, "button hover", {230, 230, 230, 255}, {90, 90, 160, 255}},
        {11004, "button on hover", {255, 255, 255, 255}, {110, 110, 190, 255}},
        {11005, "button on", {255, 255, 255, 255}, {80, 80, 150, 255}},
        {11006, "button", {200, 200, 200, 255}, {70, 70, 130, 255}},
        {11007, "horizontal scrollbar thumb", {200, 200, 200, 255}, {120, 120, 120, 255}},
        {11008, "horizontal scrollbar", {90, 90, 90, 255}, {50, 50, 50, 255}},
        {11009, "horizontalslider", {90, 90, 90, 255}, {50, 50, 50, 255}},
        {11010, "slider thumb active", {255, 255, 255, 255}, {160, 160, 160, 255}},
        {11011, "slider thumb", {200, 200, 200, 255}, {120, 120, 120, 255}},
        {11012, "slider thumb hover", {230, 230, 230, 255}, {140, 140, 140, 255}},
        {11013, "toggle active", {230, 230, 230, 255}, {60, 120, 60, 255}},
        {11014, "toggle hover", {230, 230, 230, 255}, {90, 160, 90, 255}},
        {11015, "toggle on hover", {255, 255, 255, 255}, {110, 190, 110, 255}},
        {11016, "toggle on", {255, 255, 255, 255}, {80, 150, 80, 255}},
        {11017, "toggle on active", {255, 255, 255, 255}, {60, 130, 60, 255}},
        {11018, "toggle", {200, 200, 200, 255}, {70, 130, 70, 255}},
        {11019, "vertical scrollbar thumb", {200, 200, 200, 255}, {120, 120, 120, 255}},
        {11020, "vertical scrollbar", {90, 90, 90, 255}, {50, 50, 50, 255}},
        {11021, "verticalslider", {90, 90, 90, 255}, {50, 50, 50, 255}},
        {11022, "window on", {220, 220, 220, 255}, {60, 60, 60, 240}},
        {11023, "window", {160, 160, 160, 255}, {50, 50, 50, 230}},
        {11024, "textfield", {150, 150, 150, 255}, {20, 20, 20, 255}},
        {11025, "textfield on", {230, 230, 230, 255}, {30, 30, 30, 255}},
        {11026, "textfield hover", {190, 190, 190, 255}, {25, 25, 25, 255}},
    };
    for (const Background& background : backgrounds)
        objects.push_back(Panel(background.id, background.name, background.frame, background.fill));

    // The skin refers to this object by its label "GUISkinScript", not by its m_Name "GUISkin".
    objects.push_back(json{{"id", kSkinScriptID},
                           {"label", "GUISkinScript"},
                           {"class", "MonoScript"},
                           {"fields",
                            {{"m_Name", "GUISkin"},
                             {"m_ClassName", "GUISkin"},
                             {"m_Namespace", "MirelEngine"},
                             {"m_AssemblyName", "MirelEngine.dll"}}}});
    // The empty list of custom styles must be an explicit array, since the encoder refuses null
    // where the class has an array. The font, being a reference, may be null.
    json skin{{"m_Name", "GameSkin"},
              {"m_Enabled", 1},
              {"m_Script", {{"ref", "GUISkinScript"}}},
              {GUISkinNames::kFontField, json()},
              {GUISkinNames::kCustomStylesField, json::array()},
              {GUISkinNames::kSettingsField,
               {{"m_DoubleClickSelectsWord", 1},
                {"m_TripleClickSelectsLine", 1},
                {"m_CursorColor", Colour(1, 1, 1)},
                {"m_CursorFlashSpeed", -1},
                {"m_SelectionColor", Colour(0.5f, 0.5f, 1)}}}};
    // The first entry of a slot is the skin's field and the second the style name that SlotStyle
    // compares. A name it does not know still yields a complete style, only without backgrounds.
    for (const auto& slot : GUISkinNames::kSlots)
        skin[slot[0]] = SlotStyle(slot[1]);
    objects.push_back(json{{"id", kSkinID}, {"label", "GameSkin"}, {"class", "MonoBehaviour"}, {"fields", skin}});
}

} // namespace Mirel
