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
    kTexDimensionNone = 0,
    kTexDimension2D = 2,
    kTexDimension3D = 3,
    kTexDimensionCube = 4,
    kTexDimensionAny = 5,
};

struct ParsedTextureProperty
{
    std::string matrixName;
    std::string defaultName;
    int dimension = kTexDimensionAny;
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
