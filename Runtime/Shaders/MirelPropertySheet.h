#pragma once

// A material's saved properties: texture entries with their placement,
// floats and colours, keyed by property ID. This is the stored form; in a
// file each key is written as its property name.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <map>

namespace Mirel
{

class Shader;
class Texture;

struct MirelTexEnv
{
    PPtr<Texture> m_Texture;
    Vector2f m_Scale{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};
    // Kept in memory only.
    Vector2f m_Pivot{0.0f, 0.0f};
    float m_Rotation = 0.0f;

    static const char* GetTypeString() { return "MirelTexEnv"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct MirelPropertySheet
{
    typedef std::map<int, MirelTexEnv> TexEnvMap;
    typedef std::map<int, float> FloatMap;
    typedef std::map<int, ColorRGBAf> ColorMap;

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;

    static const char* GetTypeString() { return "MirelPropertySheet"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

} // namespace Mirel
