#pragma once

// The checks a writer of data files runs before it writes: object graphs that
// the reader would have to repair (and so report) are refused up front.

#include <string>
#include <vector>

namespace Mirel
{

class Object;

// Checks the game objects, components and transforms among the objects:
// every component a game object lists exists, is listed once by one game
// object only and names that game object as its own, under its own class ID;
// every transform's father lists it as a child, its children name it as
// their father, and no transform is its own ancestor. Returns one message per
// problem, naming the object concerned; empty when the graph is sound.
std::vector<std::string> CheckObjectGraph(const std::vector<Object*>& objects);

} // namespace Mirel
