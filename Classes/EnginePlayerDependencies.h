#pragma once

// The player's dependencies as the whole engine provides them: beside what the
// player library reaches itself, the managed runtime and start-up class
// registration (see PlayerDependencies.h).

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
};

} // namespace Mirel
