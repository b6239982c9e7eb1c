// Starts the managed runtime once for this executable, as the player does,
// then runs the tests of the front end's GUI elements. Textures, shaders,
// materials, fonts and meshes are registered: the elements draw real
// textures and texts, through a recorder or on the headless device.

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/support/GameScriptsTestMain.h"

using namespace Mirel;

int main(int argc, char** argv)
{
    return RunGameScriptsTestMain(argc, argv,
                                  []
                                  {
                                      RegisterClassStartup<Shader>();
                                      RegisterClassStartup<Material>();
                                      RegisterClassStartup<Texture2D>();
                                      RegisterClassStartup<Font>();
                                      RegisterClassStartup<Mesh>();
                                  });
}
