#include "Runtime/WebStream/WebStreamInstallation.h"

#include "Runtime/Misc/PlayerLoopPhases.h"
#include "Runtime/WebStream/MirelWebStream.h"
#include "Runtime/WebStream/WWW.h"
#include "Runtime/WebStream/WebStreamsState.h"

namespace Mirel
{

namespace
{

// Downloads first, so that the bytes that arrived this frame are counted.
void UpdateDownloadsAndWebStreams()
{
    UpdateWWWDownloads();
    UpdateWebStreams();
}

} // namespace

void InstallWebStreams()
{
    gWebStreamsState.Install();
    SetPlayerLoopPhase(kPhaseWebStreams, &UpdateDownloadsAndWebStreams);
}

void CleanupWebStreams()
{
    gWebStreamsState.Cleanup();
}

} // namespace Mirel
