// The rendering script tests start the managed runtime once, over the
// engine's real camera, scene and mesh classes.

#include "RenderingScriptTest.h"

#include "Runtime/Mono/ScriptingInstallation.h"
#include "support/ManagedTestMain.h"

int main(int argc, char** argv)
{
    return Mirel::RunManagedTestMain(argc, argv, MirelTest::SetUpRenderingScriptTestEngine, Mirel::InstallScripting);
}
