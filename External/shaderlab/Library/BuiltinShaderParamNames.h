#pragma once

// The names of the properties whose values the graphics device keeps itself:
// built-in vectors, matrices and textures, and the fixed-function matrices a
// GPU program can bind. A property name found here gets a tagged
// FastPropertyName that indexes the device's arrays instead of a sheet.

#include <cstdint>

namespace Mirel
{

enum
{
    kBuiltinTexCount = 11,
    kBuiltinVectorCount = 74,
    kBuiltinMatrixCount = 12,
    kBuiltinStateMatrixCount = 15,
};

// Where a GPU program reads one fixed-function matrix: register -1 while
// unbound.
struct BuiltinStateMatrixBinding
{
    int16_t registerIndex = -1;
    uint8_t rows = 0;
    uint8_t columns = 0;
};

struct BuiltinStateMatrixBindings
{
    BuiltinStateMatrixBinding entries[kBuiltinStateMatrixCount];
};

// Linear, case-sensitive searches; the vector and matrix searches answer the
// slot an alias stands for. outIndex may be null and is written only on a hit.
bool GetBuiltinTexParamIndex(const char* name, int* outIndex);
bool GetBuiltinVectorParamIndex(const char* name, int* outIndex);
bool GetBuiltinMatrixParamIndex(const char* name, int* outIndex);

// The table entry of a valid index.
const char* GetBuiltinTexParamName(int index);
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinMatrixParamName(int index);

// Records where a program binds the fixed-function matrix called name; false
// (nothing changed) when name is not one of them.
bool BindBuiltinStateMatrix(BuiltinStateMatrixBindings* bindings, const char* name, int registerIndex, int rows,
                            int columns);

} // namespace Mirel
