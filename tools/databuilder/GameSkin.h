#pragma once

// The built-in GUI skin ("GameSkin/GameSkin.guiskin") that the builder adds
// to the built-in resources file: the skin's script, the skin with its
// twenty styles and the backgrounds they draw, generated as bordered
// panels. The skin's field and style names come from the managed GUI's
// own constants (managed/engine/GUISkinNames.cs), read by the build.

#include <nlohmann/json.hpp>

namespace Mirel
{

// The file that holds the built-in resources in a data folder.
inline constexpr const char* kBuiltinResourcesFileName = "mirel default resources";

// Appends the skin's objects to the "objects" of a description of the
// built-in resources file, under the local IDs the engine's built-in
// resource table gives them.
void AddGameSkin(nlohmann::json& description);

} // namespace Mirel
