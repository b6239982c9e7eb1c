#pragma once

// The shader language's side of the built-in texture tests, kept out of the
// translation units that include the device: the device's texture-combiner
// header and the shader language's property header both declare the
// texture-dimension constants and a ShaderLab namespace of their own.

namespace Mirel
{

// Starts the shader language's state over and installs a set of built-in
// values as the device would; the second call removes them again.
void InstallBuiltinShaderValuesForTests();
void RemoveBuiltinShaderValuesForTests();

// The effective texture of the built-in texture environment of that name (0
// for none); the built-in vector name + "_TexelSize" into texelSize.
int BuiltinTextureIDForTests(const char* name);
bool BuiltinTexelSizeForTests(const char* name, float texelSize[4]);

// The texture a material's 2D property without a texture draws: a property
// "_MainTex" whose default texture name is defaultName, resolved through a
// property sheet.
int UntexturedPropertyTextureIDForTests(const char* defaultName);

} // namespace Mirel
