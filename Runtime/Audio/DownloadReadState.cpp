#include "Runtime/Audio/DownloadReadState.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/WebStream/WWW.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Mirel
{

AudioResult DownloadFileOpen(const void* name, uint32_t* fileSize, void** handle, void** userData)
{
    const AudioClip* clip = static_cast<const AudioClip*>(name);
    if (clip == nullptr || clip->GetDownload() == nullptr || fileSize == nullptr || handle == nullptr ||
        userData == nullptr)
        return kAudioErrInvalidParam;
    WWW* download = clip->GetDownload();
    download->LockPartialData();
    const int received = download->GetPartialSize();
    if (received <= 0)
    {
        download->UnlockPartialData();
        return kAudioErrNotReady;
    }
    // The estimated total: what arrived over the share of the whole it is.
    // Rounded, not truncated: a float progress such as 0.999 would otherwise
    // make the estimate a byte short of the file. No progress (an unknown
    // length) gives no estimate at all.
    const double progress = double(download->GetProgress());
    const double estimate = progress > 0.0 ? std::round(double(received) * (1.0 / progress)) : HUGE_VAL;
    *fileSize = estimate < 4294967295.0 ? uint32_t(estimate) : 4294967295u;
    DownloadReadState* state = new DownloadReadState();
    download->Retain();
    state->download = download;
    state->clip = clip;
    state->fileSize = *fileSize;
    *handle = download;
    *userData = state;
    download->UnlockPartialData();
    return kAudioOK;
}

AudioResult DownloadFileClose(void* handle, void* userData)
{
    if (handle == nullptr)
        return kAudioErrInvalidParam;
    DownloadReadState* state = static_cast<DownloadReadState*>(userData);
    if (state != nullptr)
    {
        if (state->download != nullptr)
            state->download->Release();
        delete state;
    }
    return kAudioOK;
}

AudioResult DownloadFileRead(void* handle, void* buffer, uint32_t bytes, uint32_t* bytesRead, void* userData)
{
    DownloadReadState* state = static_cast<DownloadReadState*>(userData);
    if (handle == nullptr || state == nullptr || bytesRead == nullptr || (buffer == nullptr && bytes > 0))
        return kAudioErrInvalidParam;
    *bytesRead = 0;
    WWW* download = state->download;
    download->LockPartialData();
    const uint8_t* data = download->GetPartialData();
    const uint32_t received = uint32_t(std::max(0, download->GetPartialSize()));
    if (received < state->readPosition)
    {
        download->UnlockPartialData();
        return kAudioErrNotReady;
    }
    const uint32_t n = std::min(received - state->readPosition, bytes);
    if (n > 0)
        std::memcpy(buffer, data + state->readPosition, n);
    *bytesRead = n;
    state->readPosition += n;
    download->UnlockPartialData();
    return n < bytes ? kAudioErrFileEOF : kAudioOK;
}

AudioResult DownloadFileSeek(void* handle, uint32_t position, void* userData)
{
    DownloadReadState* state = static_cast<DownloadReadState*>(userData);
    if (handle == nullptr || state == nullptr)
        return kAudioErrInvalidParam;
    // The clip through the download, while it is still the clip the stream
    // was opened for: it plays the download until it lets go of it, and it
    // closes its streams before it goes.
    const AudioClip* clip = state->download->GetAudioClip();
    if (clip == nullptr || clip != state->clip || clip->GetStreamWhileDownloading() || position > state->fileSize)
        return kAudioErrFileCouldNotSeek;
    state->readPosition = position;
    return kAudioOK;
}

} // namespace Mirel
