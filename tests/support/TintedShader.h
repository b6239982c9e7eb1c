#pragma once

// The shader of the script rendering tests: a texture times a colour, both
// sides drawn, no lighting; and the pure colours the tests read back.

#include "Runtime/Math/ColorRGBA32.h"

namespace MirelTest
{

const char kTintedShader[] = "Shader \"Test/Tinted\" {\n"
                             "  Properties {\n"
                             "    _Color (\"Colour\", Color) = (1, 1, 1, 1)\n"
                             "    _MainTex (\"Base\", 2D) = \"white\" {}\n"
                             "  }\n"
                             "  SubShader {\n"
                             "    Pass { Cull Off\n"
                             "      SetTexture [_MainTex] { constantColor [_Color] combine texture * constant }\n"
                             "    }\n"
                             "  }\n"
                             "}\n";

const Mirel::ColorRGBA32 kRed(255, 0, 0, 255);
const Mirel::ColorRGBA32 kGreen(0, 255, 0, 255);
const Mirel::ColorRGBA32 kBlue(0, 0, 255, 255);
const Mirel::ColorRGBA32 kBlack(0, 0, 0, 255);

} // namespace MirelTest
