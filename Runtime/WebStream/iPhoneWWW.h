#pragma once

// The download object over the platform's HTTP transfers (libcurl's multi
// interface, polled once a frame on the main thread).

#include "Platform/os/OSHttpTransfer.h"
#include "Runtime/WebStream/WWW.h"

#include <mutex>

namespace Mirel
{

class iPhoneWWW : public WWW, private OSHttpTransferListener
{
public:
    iPhoneWWW(const char* url, const char* postData, int postLength, const Headers& headers, bool cached,
              int cacheVersion);
    ~iPhoneWWW() override;

    void Retain() override;
    void Release() override;
    const uint8_t* GetData() override { return m_Delegate.data; }
    const uint8_t* GetPartialData() override { return m_Delegate.data; }
    int GetSize() override { return int(m_Delegate.size); }
    int GetPartialSize() override { return int(m_Delegate.size); }
    double GetETA() override { return m_Delegate.finished ? 0.0 : m_Delegate.eta; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override;
    bool IsDone() override;
    float GetProgress() override;
    float GetUploadProgress() override { return m_Delegate.uploadFinished ? 1.0f : 0.0f; }
    // The transfer's error, else the web stream's (a damaged or oversized
    // stream ends the download with its error).
    const char* GetError() override;
    const char* GetUrl() override { return m_Url.c_str(); }
    bool IsDownloadFinished() override { return m_Delegate.finished; }
    void BlockUntilDone() override;
    int GetDownloadKind() override { return 1; }
    int GetExpectedSize() override;

    // Deletes the downloads whose last reference went on another thread
    // (a managed finalizer's): their transfer belongs to the main thread.
    static void DeletePendingReleases();

    // The user name and password taken out of the URL (tests).
    const std::string& GetUser() const { return m_User; }

private:
    // The connection's state, as the transfer's callbacks leave it.
    struct ConnectionDelegate
    {
        bool finished = false;
        bool uploadFinished = false;
        bool aborted = false;
        uint8_t* data = nullptr;
        std::string error;
        double eta = 0;
        unsigned estimatedSize = 0;
        unsigned allocSize = 0;
        unsigned size = 0;
        double startTime = 0;
    };

    void OnHttpResponse(uint64_t expectedLength, const std::string& headerText) override;
    bool OnHttpData(const uint8_t* bytes, size_t length) override;
    void OnHttpFinished(const char* error) override;
    // Ends a running download with an error (the stream too, when there is one).
    void Fail(const char* error);

    ConnectionDelegate m_Delegate;
    // The cap of this download, taken when it started.
    uint64_t m_MaxBytes = kDefaultWWWMaxDownloadBytes;
    OSHttpTransfer* m_Transfer = nullptr;
    // Started while transfers were held to the engine's clock.
    bool m_HeldToEngineClock = false;
    std::string m_Url;
    std::string m_User;
    int m_Counter = 0;
    std::mutex m_Mutex;
};

// Estimated seconds left: 0 without an expected length, infinite while
// nothing has arrived.
double ComputeDownloadETA(unsigned received, unsigned expected, double startTime, double now);

} // namespace Mirel
