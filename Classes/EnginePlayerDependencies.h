#pragma once

// The player's dependencies as the whole engine provides them: the managed
// runtime, class registration and every subsystem wired so far. What is not
// wired yet keeps the player's defaults (see PlayerDependencies.h).

#include "Runtime/Misc/PlayerDependencies.h"

namespace Mirel
{

class EnginePlayerDependencies : public PlayerDependencies
{
public:
    bool InitializeManagedRuntime(const std::vector<std::string>& assemblyFolders,
                                  const std::string& configFolder) override;
    void ShutdownManagedRuntime() override;
    void RegisterAllClasses() override;
    int GetScreenWidth() override;
    int GetScreenHeight() override;
};

} // namespace Mirel
