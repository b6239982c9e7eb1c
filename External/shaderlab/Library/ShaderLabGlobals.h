#pragma once

// The shader language's process-wide objects: the global property sheet, the
// six default texture environments (one per dimension, no texture) and the
// global maximum level of detail.

namespace Mirel
{
namespace ShaderLab
{

class PropertySheet;
class TexEnv;

// Once; later calls do nothing.
void InitShaderLab();
// Deletes the global objects and empties the name, tag and keyword tables.
void CleanupShaderLab();

// Null before InitShaderLab.
PropertySheet* GetGlobalProperties();
TexEnv* GetDefaultTexEnv(int dimension);

int GetGlobalMaximumLOD();
void SetGlobalMaximumLOD(int lod);

} // namespace ShaderLab
} // namespace Mirel
