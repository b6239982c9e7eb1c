#pragma once

// The result codes of the audio kit. Every kit call answers one; the engine
// keeps the last failure's text and code.

namespace Mirel
{

enum AudioResult
{
    kAudioOK = 0,
    // A channel handle whose playback has ended, or that was never valid.
    kAudioErrInvalidHandle,
    // Data the kit cannot decode: an unknown container, a truncated file or a
    // sample layout it does not support.
    kAudioErrFormat,
    kAudioErrInvalidParam,
    // The device could not be opened or the mixer not created.
    kAudioErrOutputInit,
    // A call that needs an initialised system came before Init or after Close.
    kAudioErrUninitialized,
    // No free channel.
    kAudioErrChannelAlloc,
    kAudioErrFileNotFound,
    // Out of memory, or the mixer refused a buffer.
    kAudioErrMemory,
    // Answers of a stream's data callbacks: the medium cannot seek, the data
    // ended, the data has not arrived yet.
    kAudioErrFileCouldNotSeek = 20,
    kAudioErrFileEOF = 22,
    kAudioErrNotReady = 56,
    // The output did not open within the kit's time limit (10 s).
    kAudioErrOutputTimeout = 57,
};

// A fixed English text for the code.
const char* AudioResultString(AudioResult result);

} // namespace Mirel
