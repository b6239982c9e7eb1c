#pragma once

// One entry of a shader's Properties block as written.

#include <string>

namespace Mirel
{

enum ParsedPropertyKind
{
    kParsedPropertyColor = 0,
    kParsedPropertyVector = 1,
    kParsedPropertyFloat = 2,
    kParsedPropertyRange = 3,
    kParsedPropertyTexture = 4,
};

enum
{
    kTexDimNone = 0,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDimAny = 5,
};

struct ParsedTextureProperty
{
    std::string matrixName;
    std::string defaultName;
    int dimension = kTexDimAny;
    int texGen = 0;
};

struct ParsedProperty
{
    std::string name;
    std::string description; // kept, not used at run time
    int kind = kParsedPropertyFloat;
    // Colour or vector components; float: the value; range: value, minimum,
    // maximum.
    float values[4] = {0, 0, 0, 0};
    ParsedTextureProperty texture;
};

} // namespace Mirel
