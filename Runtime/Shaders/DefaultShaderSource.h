#pragma once

// The source of the built-in default shader: one sub-shader that draws
// everything in opaque magenta and is always supported. Shaders that fail to
// parse or have no usable sub-shader draw with it.

namespace Mirel
{

inline constexpr char kDefaultShaderSource[] =
    "Shader \"Default\" {"
    "\t"
    "SubShader { Tags { \"ForceSupported\" = \"True\" } Pass{ Cull Off SetTexture[_Dummy] { constantColor (1,0,1,1) "
    "combine constant }}}"
    "\t \n"
    "}";

} // namespace Mirel
