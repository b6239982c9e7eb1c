// The GUI area's internal calls: every call of its classes registered once,
// in the order the engine registers them, each with its extern member in
// the engine assembly; a missing or an extra call fails by name.

#include "TestSupport.h"

#include "Runtime/Export/InternalCallRegistration.h"
#include "Runtime/Mono/MonoUtility.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace MirelTest
{
namespace
{

// The test holds three views of the internal calls against each other: the lists written out here,
// the native registration table, and the extern members that a fixture script finds in the engine
// assembly. The native table is first grouped by class, keeping its order, and each listed class
// must then match its group exactly. GameObject also has calls outside this area, so only a chosen
// few of its getters are picked out and compared. Mismatches are reported without stopping the
// test, so one run shows them all.
class GUIRegistrationTest : public ScriptingTest
{
};

TEST_F(GUIRegistrationTest, TheGUIClassesCallsAreWholeInOrderAndDeclared)
{
    // Keys are class names without the namespace. The order inside a list is the registration
    // order and is checked, so a new call belongs at the place where the engine registers it. The
    // order of the classes among themselves is not checked.
    const std::map<std::string, std::vector<std::string>> rows = {
        {"Component",
         {"get_transform", "get_rigidbody", "get_camera", "get_renderer", "get_gameObject", "GetComponent"}},
        {"GUI",
         {"INTERNAL_CALL_Internal_UpdateColors", "Internal_SetEnabled", "get_depth", "set_depth",
          "InitializeGUIClipTexture", "get_blendMaterial", "get_blitMaterial", "get_usePageScrollbars",
          "InternalRepaintEditorWindow"}},
        {"GUIClip",
         {"INTERNAL_CALL_Push", "Pop", "get_enabled", "INTERNAL_CALL_Unclip_Vector2", "INTERNAL_CALL_Unclip_Rect",
          "INTERNAL_CALL_Clip_Vector2", "GetMatrix", "INTERNAL_CALL_SetMatrix", "Begin",
          "INTERNAL_GetAbsoluteMousePosition", "End", "EndThroughException"}},
        {"GUIElement", {"INTERNAL_CALL_HitTest", "GetScreenRect"}},
        {"GUISettings", {"Internal_GetCursorFlashSpeed"}},
        {"GUIStyle",
         {"Init", "Cleanup", "Internal_GetLineHeight", "Internal_ApplyToCache", "Internal_Draw",
          "Internal_GetCursorFlashOffset", "INTERNAL_CALL_Internal_DrawCursor", "Internal_DrawWithTextSelection",
          "SetDefaultFont", "INTERNAL_CALL_Internal_GetCursorPixelPosition",
          "INTERNAL_CALL_Internal_GetCursorStringIndex", "Internal_CalcSize", "Internal_CalcMinMaxWidth"}},
        {"GUIText",
         {"get_text", "set_text", "get_material", "set_material", "set_font", "set_alignment", "get_anchor",
          "set_anchor"}},
        {"GUITexture", {"set_texture", "INTERNAL_get_pixelInset", "INTERNAL_set_pixelInset"}},
        {"GUIUtility",
         {"SetDidGUIWindowsEatLastEvent", "get_systemCopyBuffer", "set_systemCopyBuffer", "Internal_LoadSkin",
          "Internal_ExitGUI", "GetInGameWindowsIDList", "SetHasKeyboardControl", "SetKeyboardDirection",
          "GetKeyboardDirection", "CurrentScriptHasKeyboardFocus", "GetMouseUsed", "SetMouseUsed",
          "SetKeyboardScriptInstanceID", "get_textFieldInput", "set_textFieldInput", "get_compositionString",
          "INTERNAL_get_textFieldCursorPos", "INTERNAL_set_textFieldCursorPos"}},
        {"IDList", {"Internal_SkipToControlID", "CalculateNextFromHintList", "ResetIdx"}},
        {"Input",
         {"GetKeyString", "GetKeyUpInt", "GetKeyUpString", "GetKeyDownString", "GetAxis", "GetMouseButton",
          "GetMouseButtonDown", "GetMouseButtonUp", "get_mousePosition", "get_acceleration", "GetTouch",
          "get_touchCount"}},
        // The last one tells text fields a keyboard closed without done.
        {"iPhoneKeyboard",
         {"Destroy", "iPhoneKeyboard_InternalConstructorHelper", "get_text", "get_done", "set_autorotateToPortrait",
          "set_autorotateToPortraitUpsideDown", "set_autorotateToLandscapeLeft", "set_autorotateToLandscapeRight",
          "get_active"}},
    };
    // Of the game object's getters, those of the GUI, renderer and light
    // components, in their order among the others.
    const std::vector<std::string> gameObjectGetters = {"get_light", "get_renderer", "get_guiText", "get_guiElement",
                                                        "get_guiTexture"};

    size_t count = 0;
    const InternalCallEntry* table = GetInternalCallTable(count);
    // Appending in table order keeps each class's calls in registration order, even when calls of
    // other classes stand between them.
    std::map<std::string, std::vector<std::string>> registered;
    for (size_t i = 0; i < count; ++i)
    {
        const std::string name = table[i].name;
        // For "MirelEngine.GUIClip::Pop" the separator is at 19 and the prefix is 12 long: the 7
        // characters from 12 give the class "GUIClip", and the text from 21 gives the method
        // "Pop".
        const size_t separator = name.find("::");
        const std::string prefix = "MirelEngine.";
        // Names without a separator or outside the engine's namespace cannot belong to a listed
        // class.
        if (separator == std::string::npos || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        registered[name.substr(prefix.size(), separator - prefix.size())].push_back(name.substr(separator + 2));
    }

    MonoArray* names = reinterpret_cast<MonoArray*>(CallScript("InternalCallNames", "List", {}));
    // Fatal, since the loop below reads the array's length.
    ASSERT_NE(nullptr, names);
    // Holds full names such as "MirelEngine.GUIClip::Pop". The managed listing has no registration
    // order to compare, so a set is enough.
    std::set<std::string> declared;
    for (int i = 0; i < GetManagedArrayLength(names); ++i)
        declared.insert(ConvertManagedString(mono_array_get(names, MonoString*, i)));

    for (const auto& row : rows)
    {
        // A class with no registered calls gets an empty list here, so each of its expected calls
        // is reported as missing.
        const std::vector<std::string>& actual = registered[row.first];
        // The two searches name the single call that is missing or extra, which is easier to read
        // than two long lists that differ.
        for (const std::string& method : row.second)
            if (std::find(actual.begin(), actual.end(), method) == actual.end())
                ADD_FAILURE() << "MirelEngine." << row.first << "::" << method << " is not registered";
        for (const std::string& method : actual)
            if (std::find(row.second.begin(), row.second.end(), method) == row.second.end())
                ADD_FAILURE() << "MirelEngine." << row.first << "::" << method << " is registered but not the GUI's";
        // Catches what the searches cannot: a wrong order or a call registered twice. If
        // GUISettings had its one call twice, both searches would pass, but two entries would not
        // equal one.
        EXPECT_EQ(row.second, actual) << "the calls of " << row.first << " in registration order";
        // A registered call needs an extern member too, or no script could reach it.
        for (const std::string& method : row.second)
            EXPECT_TRUE(declared.count("MirelEngine." + row.first + "::" + method))
                << "MirelEngine." << row.first << "::" << method << " has no extern member in the engine assembly";
    }

    // Filters the class's calls but keeps their order, so other calls in between do no harm.
    // Registered as get_light, get_camera, get_renderer, they would leave get_light, get_renderer;
    // a missing getter makes the list shorter and the comparison fails.
    std::vector<std::string> getters;
    for (const std::string& method : registered["GameObject"])
        if (std::find(gameObjectGetters.begin(), gameObjectGetters.end(), method) != gameObjectGetters.end())
            getters.push_back(method);
    EXPECT_EQ(gameObjectGetters, getters) << "the game object's GUI, renderer and light getters, in order";
    for (const std::string& method : gameObjectGetters)
        EXPECT_TRUE(declared.count("MirelEngine.GameObject::" + method))
            << "MirelEngine.GameObject::" << method << " has no extern member in the engine assembly";
}

} // namespace
} // namespace MirelTest
