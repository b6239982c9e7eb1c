using System;

namespace MirelEngine
{
    // The names a skin is stored and found under. The data-folder builder
    // writes the built-in skin with these same names: its build reads this
    // file, one name a line in the forms below, so keep them so.
    internal static class GUISkinNames
    {
        // The serialized fields of a skin beside its style slots.
        internal const string FontField = "m_Font";
        internal const string CustomStylesField = "m_CustomStyles";
        internal const string SettingsField = "m_Settings";

        // The twenty built-in style slots in the order the style cache
        // enters them: serialized field, name in the cache (and the style's
        // own name).
        internal static readonly string[,] Slots = {
            { "m_box", "box" },
            { "m_button", "button" },
            { "m_toggle", "toggle" },
            { "m_label", "label" },
            { "m_window", "window" },
            { "m_textField", "textfield" },
            { "m_textArea", "textarea" },
            { "m_horizontalSlider", "horizontalslider" },
            { "m_horizontalSliderThumb", "horizontalsliderthumb" },
            { "m_verticalSlider", "verticalslider" },
            { "m_verticalSliderThumb", "verticalsliderthumb" },
            { "m_horizontalScrollbar", "horizontalscrollbar" },
            { "m_horizontalScrollbarThumb", "horizontalscrollbarthumb" },
            { "m_horizontalScrollbarLeftButton", "horizontalscrollbarleftbutton" },
            { "m_horizontalScrollbarRightButton", "horizontalscrollbarrightbutton" },
            { "m_verticalScrollbar", "verticalscrollbar" },
            { "m_verticalScrollbarThumb", "verticalscrollbarthumb" },
            { "m_verticalScrollbarUpButton", "verticalscrollbarupbutton" },
            { "m_verticalScrollbarDownButton", "verticalscrollbardownbutton" },
            { "m_ScrollView", "scrollview" },
        };

        // Appended to a scrollbar style's name to find its thumb and its end
        // buttons.
        internal const string ThumbSuffix = "thumb";
        internal const string LeftButtonSuffix = "leftbutton";
        internal const string RightButtonSuffix = "rightbutton";
        internal const string UpButtonSuffix = "upbutton";
        internal const string DownButtonSuffix = "downbutton";

        // Appended to a toolbar style's name to find the styles of its
        // first, middle and last cells.
        internal const string FirstCellSuffix = "left";
        internal const string MiddleCellSuffix = "mid";
        internal const string LastCellSuffix = "right";
    }
}
