#pragma once

// The audio kit's file callbacks over a download clip's WWW download: the kit
// opens one stream per sound it makes of the clip and reads the bytes
// received so far. Each open stream keeps a DownloadReadState, which holds a
// reference to the download for the stream's life.

#include "Platform/audio/AudioResult.h"

#include <cstdint>

namespace Mirel
{

class WWW;

struct DownloadReadState
{
    // Held (one reference) while the stream is open.
    WWW* download = nullptr;
    // The clip the stream was opened for: only compared with the download's
    // clip, never followed (another clip may have taken the download since).
    const void* clip = nullptr;
    // Where the next read begins.
    uint32_t readPosition = 0;
    // The download's total size as estimated at opening.
    uint32_t fileSize = 0;
};

// The name is the download clip (AudioClip*). The file size is the received
// size over the progress, rounded to the nearest byte; without a progress
// (a download of unknown length) it is 4294967295. Not ready (56) while
// nothing has arrived.
AudioResult DownloadFileOpen(const void* name, uint32_t* fileSize, void** handle, void** userData);
AudioResult DownloadFileClose(void* handle, void* userData);
// Copies what has arrived from the read position on: end of file (22) when
// that is less than asked, not ready (56) when the position lies beyond it.
AudioResult DownloadFileRead(void* handle, void* buffer, uint32_t bytes, uint32_t* bytesRead, void* userData);
// Cannot seek (20) beyond the file size, or at all for a clip that streams
// while downloading (or that has let go of the download). Takes no lock: the
// kit seeks while it holds its own.
AudioResult DownloadFileSeek(void* handle, uint32_t position, void* userData);

} // namespace Mirel
