#pragma once

// Conversions between triangle strips and triangle lists. Triangle i of a
// strip s is (s[i], s[i+1], s[i+2]); triangles with two equal indices join
// runs and are neither counted nor emitted.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mirel
{

// The strip's triangles whose three indices differ; 0 below 3 indices.
int CountTrianglesInStrip(const uint16_t* indices, int count);
int CountTrianglesInStrip(const uint32_t* indices, int count);

// Appends the strip's triangles to the list, each with the strip's winding
// (odd triangles have their first two indices swapped).
void Destripify(const uint16_t* strip, int count, std::vector<uint32_t>& triangles);

// Turns a triangle list (indexCount / 3 triangles) into one strip. 1 when it
// did; 0, with the output untouched, when the list has no single strip.
int Stripify(const uint32_t* triangles, int indexCount, std::vector<uint32_t>& strip);

} // namespace Mirel
