/*
 * Turns the kit's result codes into fixed English texts; these are string literals, so the caller
 * frees nothing and may keep the pointer.
 */
#include "Platform/audio/AudioResult.h"

namespace Mirel
{

const char* AudioResultString(AudioResult result)
{
    switch (result)
    {
    case kAudioOK:
        return "No errors.";
    case kAudioErrInvalidHandle:
        return "An invalid object handle was used.";
    case kAudioErrFormat:
        return "Unsupported file or audio format.";
    case kAudioErrInvalidParam:
        return "An invalid parameter was passed to this function.";
    case kAudioErrOutputInit:
        return "Error initializing output device.";
    case kAudioErrUninitialized:
        return "This command failed because the system has not been initialized.";
    case kAudioErrChannelAlloc:
        return "Error trying to allocate a channel.";
    case kAudioErrFileNotFound:
        return "File not found.";
    case kAudioErrMemory:
        return "Not enough memory or resources.";
    case kAudioErrFileCouldNotSeek:
        return "Media was not seekable.";
    case kAudioErrFileEOF:
        return "End of file unexpectedly reached while trying to read essential data (truncated data?).";
    case kAudioErrOutputTimeout:
        return "The output device did not open within 10 seconds.";
    case kAudioErrNotReady:
        return "Operation could not be performed because specified sound/DSP connection is not ready.";
    }
    // Reached for a number that is no enumerator, such as 9 or 21 in the gaps of AudioResult. The
    // switch has no default label, so a compiler that checks enum switches can report a code added
    // without a text.
    return "Unknown error.";
}

} // namespace Mirel
