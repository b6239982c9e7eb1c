#pragma once

// The start-up of the game-script test executables that call the player's
// own native modules: the user's data and caches folders move to a scratch
// folder of the process, the modules answer the scripts' bindings from the
// start (the runtime binds each one at its first call), and then the game's
// scripts start as in RunGameScriptsTestMain.

#include "Classes/RegisterMonoModules.h"
#include "tests/support/GameScriptsTestMain.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <cstdlib>
#include <functional>

namespace Mirel
{

inline int RunPlayerModulesTestMain(int argc, char** argv, const std::function<void()>& registerMoreClasses)
{
    ScratchFolder user;
    setenv("XDG_DATA_HOME", user.File("data").c_str(), 1);
    setenv("XDG_CACHE_HOME", user.File("cache").c_str(), 1);
    {
        // Entry points a test entered first keep their places.
        LogCapture refused;
        RegisterMonoModules();
    }
    return RunGameScriptsTestMain(argc, argv, registerMoreClasses);
}

} // namespace Mirel
