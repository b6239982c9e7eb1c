#pragma once

// The shader language's process-wide objects: the global property sheet, the
// six default texture environments (one per dimension, no texture), the
// global maximum level of detail and the name, tag and keyword tables.

namespace Mirel
{
namespace ShaderLab
{

class PropertySheet;
class TexEnv;

// Makes the shader language's state, once before the first shader, material
// or property name; a second installation ends the process (status 1).
// Tests start the state over with ResetLayerStateForTests("shader language").
void InstallShaderLab();
// Destroys it again (nothing when it was never installed).
void CleanupShaderLab();

PropertySheet* GetGlobalProperties();
// The default texture environment of a dimension; null outside 0 to 5.
TexEnv* GetDefaultTexEnv(int dimension);

int GetGlobalMaximumLOD();
void SetGlobalMaximumLOD(int lod);

} // namespace ShaderLab
} // namespace Mirel
