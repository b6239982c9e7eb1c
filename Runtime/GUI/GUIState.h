#pragma once

// The GUI's process-wide state, in one record: made by InstallGUI, destroyed
// by CleanupGUI, started over by tests through ResetLayerStateForTests("GUI").
// The set of live styles is not part of it: it follows C++ objects, which
// may outlive a test's reset.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/Utilities/LayerState.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Mirel
{

class Font;
class Material;
class Shader;
class Texture2D;
struct CharacterInfo;

// The GUI's drawing resources, made on first use.
struct GUIResources
{
    PPtr<Texture2D> clipTexture;
    PPtr<Material> blend, text, blit;
    PPtr<Font> builtinFont;
    // The blend and text materials without the clip texture, for what lies
    // wholly inside the clip rectangle (where the clip texture multiplies
    // by one): a texture stage less for every pixel.
    PPtr<Shader> unclippedBlendShader, unclippedTextShader;
    PPtr<Material> unclippedBlend, unclippedText;
    bool unclippedFailed = false;
};

// The rows a font's glyphs reach, as of a frame.
struct GUIGlyphRows
{
    int fontID;
    int frame;
    const CharacterInfo* glyphs;
    size_t count;
    float top, bottom;
};

// The text layouts kept for reuse.
struct TextLayoutCache
{
    std::vector<std::unique_ptr<TextMeshGenerator2>> layouts;
    // Look-up hash to the layouts that have it.
    std::unordered_multimap<size_t, TextMeshGenerator2*> index;
    uint64_t nextSequence = 0;
};

struct GUIState
{
    GUIClip clip;
    GUIDrawingState drawing;
    GUIResources resources;
    std::vector<GUIGlyphRows> glyphRows;
    TextLayoutCache layouts;
    // The built-in font of text layouts without one.
    PPtr<Font> builtinFont;
};

extern LayerState<GUIState> gGUIState;

} // namespace Mirel
