// Starts the managed runtime once for this executable, as the player does,
// then runs the tests of the front end's GUI elements. Textures, shaders,
// materials, fonts and meshes are registered: the elements draw real
// textures and texts, through a recorder or on the headless device. The
// player's native modules are registered for the front-end screens, which
// ask the game centre, the social module and the notifications; their files
// go to a scratch folder.

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/support/PlayerModulesTestMain.h"

using namespace Mirel;

int main(int argc, char** argv)
{
    return RunPlayerModulesTestMain(argc, argv,
                                    []
                                    {
                                        RegisterClassStartup<Shader>();
                                        RegisterClassStartup<Material>();
                                        RegisterClassStartup<Texture2D>();
                                        RegisterClassStartup<Font>();
                                        RegisterClassStartup<Mesh>();
                                    });
}
