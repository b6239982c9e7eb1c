#pragma once

// The built-in meshes and default material that the builder adds to the
// built-in resources file: the primitive shapes ("Cube.fbx", "Sphere.fbx",
// "Cylinder.fbx", "Capsule.fbx", "Plane.fbx" and their "New-" forms) that
// GameObject.CreatePrimitive gives its objects, and "Default-Diffuse.mat"
// with its vertex-lit diffuse shader ("Normal-Diffuse.shader"), the
// material of primitives and of renderers that have none.

#include <nlohmann/json.hpp>

namespace Mirel
{

// Appends those objects to the "objects" of a description of the built-in
// resources file, under the local IDs of the engine's built-in resource
// table; an ID the description already holds keeps the described object.
void AddBuiltinPrimitives(nlohmann::json& description);

} // namespace Mirel
