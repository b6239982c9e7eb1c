/*
 * Each request runs as a heap object that lists itself in the shell state's socialCalls, gathers
 * the reply and deletes itself when it completes or is cancelled. The transfer's callbacks drive
 * it: headers set the status and empty the body, data is appended up to the cap, and the finish
 * turns the outcome into one SocialHttpReply. The object is off the list and deleted before its
 * completion runs, so a completion may start or cancel other calls.
 */
#include "Classes/Social/SocialHttp.h"

#include "Classes/ShellState.h"

#include <cstdlib>
#include <set>

namespace Mirel
{

namespace
{

// The status code of the response's status line ("HTTP/1.1 404 Not Found"),
// or 0 when it has none.
int StatusOfHeader(const std::string& headerText)
{
    const size_t space = headerText.find(' ');
    if (space == std::string::npos)
        return 0;
    int status = 0;
    // At most three characters are read: for "404" status goes 4, 40, 404. A character that is no
    // digit among them gives 0, which OnHttpFinished then treats as a failure.
    for (size_t i = space + 1; i < headerText.size() && i < space + 4; ++i)
    {
        const char c = headerText[i];
        if (c < '0' || c > '9')
            return 0;
        status = status * 10 + (c - '0');
    }
    return status;
}

} // namespace

// Named outside this file: the shell's state keeps the calls under way.
class SocialHttpCall : public OSHttpTransferListener
{
public:
    SocialHttpCall(const OSHttpRequest& request, SocialHttpCompletion completion)
        : m_MaxBytes(request.maxBodyBytes)
        , m_Completion(std::move(completion))
    {
        gShellState->socialCalls.insert(this);
        m_Transfer = OSHttpTransfer::Start(request, this);
    }

    // Does not go through Complete, so the completion is destroyed unrun. The erase must stay:
    // CancelSocialHttpCalls loops until the list is empty.
    void Cancel()
    {
        if (m_Transfer)
            m_Transfer->Cancel();
        m_Transfer = nullptr;
        gShellState->socialCalls.erase(this);
        delete this;
    }

    void OnHttpResponse(uint64_t, const std::string& headerText) override
    {
        // Only the final response counts: bytes of an earlier one are gone.
        m_Status = StatusOfHeader(headerText);
        m_Reply.body.clear();
    }

    bool OnHttpData(const uint8_t* bytes, size_t length) override
    {
        // Tested before the append, so the body never passes the cap: with a cap of 10 and 8 bytes
        // held, 2 more fit and 3 more end the call.
        if (m_Reply.body.size() + length > m_MaxBytes)
        {
            // Too large: the call ends here, as a failure.
            m_Transfer = nullptr;
            // Complete deletes this object, so no member may be touched after it.
            Complete("the reply is larger than " + std::to_string(m_MaxBytes) + " bytes");
            return false;
        }
        m_Reply.body.insert(m_Reply.body.end(), bytes, bytes + length);
        return true;
    }

    void OnHttpFinished(const char* error) override
    {
        m_Transfer = nullptr;
        if (error)
            Complete(error);
        else if (m_Status < 200 || m_Status > 299)
            Complete("HTTP status " + std::to_string(m_Status));
        else
            Complete("");
    }

private:
    void Complete(const std::string& error)
    {
        gShellState->socialCalls.erase(this);
        m_Reply.error = error;
        if (error.empty())
            m_Reply.status = m_Status;
        else
        {
            // A failure hands over no partial body, whatever had arrived.
            m_Reply.status = -1;
            m_Reply.body.clear();
        }
        // The completion may start new calls or shut the module down; this
        // call is off the list already and goes once it returns.
        SocialHttpCompletion completion = std::move(m_Completion);
        // Moved to locals because the delete destroys the members before the completion is called.
        SocialHttpReply reply = std::move(m_Reply);
        delete this;
        if (completion)
            completion(reply);
    }

    OSHttpTransfer* m_Transfer = nullptr;
    uint64_t m_MaxBytes;
    SocialHttpCompletion m_Completion;
    SocialHttpReply m_Reply;
    int m_Status = 0;
};

void StartSocialHttpCall(const OSHttpRequest& request, SocialHttpCompletion completion)
{
    new SocialHttpCall(request, std::move(completion));
}

size_t GetSocialHttpCallCount()
{
    return gShellState->socialCalls.size();
}

void CancelSocialHttpCalls()
{
    // Takes the first entry afresh each time, since Cancel erases it and would invalidate an
    // iterator held across the call.
    while (!gShellState->socialCalls.empty())
    {
        SocialHttpCall* call = *gShellState->socialCalls.begin();
        call->Cancel();
    }
}

void StartSocialDownload(const std::string& url, size_t maxBytes, SocialDownloadCompletion completion)
{
    OSHttpRequest request;
    request.url = url;
    request.maxBodyBytes = maxBytes;
    request.connectTimeoutSeconds = 10;
    request.idleTimeoutSeconds = 10;
    request.totalTimeoutSeconds = 10;
    request.headers.push_back({"Cache-Control", "no-cache"});
    // An empty but successful reply gives status 0, which stays distinct from the -1 of a failure.
    StartSocialHttpCall(request, [completion = std::move(completion)](const SocialHttpReply& reply)
                        { completion(reply.body, reply.status < 0 ? -1 : int(reply.body.size())); });
}

std::string SocialUrlEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that a byte above 127 shifts to an index from 8 to 15 and not to a negative
    // one: the byte C3 becomes %C3, a space becomes %20.
    for (unsigned char c : text)
    {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
                           c == '.' || c == '~' || c == '-';
        if (plain)
            out.push_back(char(c));
        else
        {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

} // namespace Mirel
