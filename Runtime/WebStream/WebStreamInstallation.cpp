#include "Runtime/WebStream/WebStreamInstallation.h"

#include "Runtime/Misc/PlayerLoopPhases.h"
#include "Runtime/WebStream/MirelWebStream.h"

namespace Mirel
{

void InstallWebStreams()
{
    SetPlayerLoopPhase(kPhaseWebStreams, &UpdateWebStreams);
}

} // namespace Mirel
