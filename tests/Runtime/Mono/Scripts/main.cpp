// The script tests start the managed runtime once, over the engine's real
// object, component, behaviour and script classes.

#include "ScriptTestSupport.h"

#include "Runtime/Mono/ScriptingInstallation.h"
#include "support/ManagedTestMain.h"

namespace MirelTest
{
void RegisterInputCallSpies();
}

int main(int argc, char** argv)
{
    return Mirel::RunManagedTestMain(argc, argv, MirelTest::SetUpScriptTestEngine,
                                     []
                                     {
                                         Mirel::InstallScripting();
                                         MirelTest::RegisterInputCallSpies();
                                     });
}
