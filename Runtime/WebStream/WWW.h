#pragma once

// The engine's download object behind the scripts' WWW class: one HTTP GET
// or POST, progress, the received bytes, an error text and completion. A
// download whose first bytes are a compressed web stream's header feeds a
// MirelWebStream as it arrives, and is then done when the stream is.

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

namespace Mirel
{

class AudioClip;
class MirelWebStream;
class Object;
typedef void DelayedCall(Object* object, void* userData);
typedef void CleanupUserData(void* userData);

// The biggest download kept in memory: a larger announced length or body
// ends the download with an error. The settings' "www_max_download_mb" sets
// it (read when a download starts); by default 64 MB, far below the memory
// of the machines the game runs on.
constexpr uint64_t kDefaultWWWMaxDownloadBytes = uint64_t(64) << 20;
void SetWWWMaxDownloadBytes(uint64_t bytes);
uint64_t GetWWWMaxDownloadBytes();
extern const char* const kWWWCancelledError;
extern const char* const kWWWOutOfMemoryError;
extern const char* const kWWWTooLargeError;
// The error of a web stream (or asset bundle) that came with an HTTP error status.
extern const char* const kWWWErrorStatusStream;

// How long a download may go without receiving a byte, and how long it may
// run in all, before it ends with an error (seconds; 0: no limit). Read when
// a download starts.
struct WWWTimeLimits
{
    double idleSeconds = 60;
    double totalSeconds = 600;
};
void SetWWWTimeLimits(const WWWTimeLimits& limits);
WWWTimeLimits GetWWWTimeLimits();

class WWW
{
public:
    using Headers = std::map<std::string, std::string>;

    // postLength above 0 with postData makes a POST carrying the headers; else
    // a plain GET without them. The count starts at 0.
    static WWW* Create(const char* url, const char* postData, int postLength, const Headers& headers, bool cached,
                       int cacheVersion);

    virtual ~WWW();
    virtual void Retain() = 0;
    virtual void Release() = 0;
    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetPartialData() = 0;
    virtual int GetSize() = 0;
    virtual int GetPartialSize() = 0;
    virtual double GetETA() = 0;
    // Around reading GetPartialData/GetPartialSize while the download runs.
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    virtual const char* GetError() = 0;
    virtual const char* GetUrl() = 0;
    virtual std::string GetResponseHeaders();
    virtual bool IsDownloadFinished() = 0;
    virtual void BlockUntilDone() = 0;
    virtual bool HasCrossDomainPolicy();
    virtual int GetDownloadKind() = 0;
    virtual MirelWebStream* GetWebStream();
    virtual void SetThreadPriority(int priority);
    virtual int GetExpectedSize() = 0;

    // Hands new bytes to the web stream, deciding first whether there is one.
    void FeedWebStream(bool complete);

    // The clip that plays this download (null when none). The clip sets and
    // clears it; the audio kit reads it without any lock while it holds its
    // own (a seek while a sound is played), so that it never waits on the
    // object registry there.
    void SetAudioClip(const AudioClip* clip) { m_AudioClip.store(clip, std::memory_order_release); }
    const AudioClip* GetAudioClip() const { return m_AudioClip.load(std::memory_order_acquire); }

    // Calls callback(object, userData) once the download is done (checked
    // every frame), holding a reference until then. Cancelling the call (the
    // object's destruction among the ways) releases the download and runs
    // cleanup(userData) when given.
    static void CallWhenDone(WWW* download, DelayedCall* callback, Object* object, void* userData,
                             CleanupUserData* cleanup);
    // The repeating call CallWhenDone schedules, for cancelling by callback.
    static void CallWhenDonePoll(Object* object, void* userData);

protected:
    WWW(bool cached, int cacheVersion);

    MirelWebStream* m_WebStream = nullptr;
    bool m_StreamDecided = false;
    int m_BytesHandedToStream = 0;
    bool m_Cached = false;
    int m_CacheVersion = 0;
    int m_ThreadPriority = 2;
    std::string m_ResponseHeaders;
    std::atomic<const AudioClip*> m_AudioClip{nullptr};
};

// Drives every running download (the transport's poll), on the main thread;
// first deletes the downloads whose last reference went on another thread.
void UpdateWWWDownloads();

} // namespace Mirel
