#pragma once

// The GUI shaders of the render-layer tests, as the test data folders'
// built-in resources hold them: text is the font texture's alpha in the
// material's colour; GUI textures are the texture times twice the vertex
// colour, so that the default grey shows the texture as it is.

namespace MirelTest
{

const char kTestFontShader[] = "Shader \"GUI/Text Shader\" {\n"
                               "  Properties {\n"
                               "    _MainTex (\"Font Texture\", 2D) = \"white\" {}\n"
                               "    _Color (\"Text Color\", Color) = (1, 1, 1, 1)\n"
                               "  }\n"
                               "  SubShader {\n"
                               "    Pass { Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }\n"
                               "      Blend SrcAlpha OneMinusSrcAlpha\n"
                               "      SetTexture [_MainTex] { constantColor [_Color] combine constant, texture alpha * "
                               "constant }\n"
                               "    }\n"
                               "  }\n"
                               "}\n";

const char kTestGUITextureShader[] =
    "Shader \"Hidden/Internal-GUITexture\" {\n"
    "  Properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
    "  SubShader {\n"
    "    Pass { Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }\n"
    "      Blend SrcAlpha OneMinusSrcAlpha\n"
    "      BindChannels { Bind \"vertex\", vertex Bind \"color\", color Bind \"texcoord\", texcoord }\n"
    "      SetTexture [_MainTex] { combine primary * texture DOUBLE, primary * texture DOUBLE }\n"
    "    }\n"
    "  }\n"
    "}\n";

} // namespace MirelTest
