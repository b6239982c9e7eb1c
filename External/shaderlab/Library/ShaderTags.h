#pragma once

// Tag names and values of shaders are interned into integers, compared
// without regard to ASCII letter case: Queue = transparent equals
// QUEUE = Transparent. IDs are handed out 0, 1, 2, … in first-use order and
// never reused while the shader language's state lives.

#include <string>

namespace Mirel
{

int GetTagID(const std::string& text);
// The text an ID was first interned with, or "<unknown tag>".
std::string GetTagName(int id);

} // namespace Mirel
