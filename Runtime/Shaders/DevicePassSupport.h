#pragma once

// What the graphics device adds to the shader language's passes: whether a
// pass can draw here (blending, texture stages), its interned render states
// and combiner set, and applying it before a draw.

namespace Mirel
{

class ChannelAssigns;

namespace ShaderLab
{

class Pass;
class PropertySheet;
class TexEnv;

// Applies the pass with the sheet: states and texture stages for a normal
// pass; the channel assignment the draw uses (null for other kinds).
const Mirel::ChannelAssigns* ApplyPass(Pass& pass, const PropertySheet* props);

// Binds the environment's texture to a unit: its texture (the default
// texture of its dimension when it has none), texture matrix (the matrix
// property's value when it names one; scaled by the UV scale), coordinate
// generation and mip bias.
void ApplyTexEnvToUnit(int unit, TexEnv& texEnv, const PropertySheet* props);

// Installs the graphics layer into the shader language: the device's pass
// support, its view of texture bindings, the built-in values (unless some
// are installed already) and the shader registry as the shader finder. Once;
// later calls do nothing. The graphics start-up calls it before the built-in
// textures and the first shader are made; nothing installs it on first use.
void InstallShaderDeviceSupport();

} // namespace ShaderLab
} // namespace Mirel
