/*
 * Defines the shell's one state record; its constructor and destructor sit here, where the types
 * its unique_ptr members delete are complete.
 */
#include "Classes/ShellState.h"
#include "Classes/GameCentre/GCLib.h"
#include "Classes/MoviePlayerContext.h"
#include "Classes/Social/SocialHttp.h"
#include "Classes/Social/SocialLibImpl.h"
#include "Classes/WebViewController.h"
#include "Platform/os/OSAlertView.h"

namespace Mirel
{

LayerState<ShellState> gShellState("shell");

ShellState::ShellState() = default;
ShellState::~ShellState() = default;

} // namespace Mirel
