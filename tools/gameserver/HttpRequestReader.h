#pragma once

#include <cstddef>
#include <string>

namespace GameServer
{

// Reads one HTTP/1.x request out of the bytes that a connection receives,
// in whatever pieces they come: the head up to a size, then a body of a
// Content-Length or in chunks, up to a size counted while it arrives. The
// request comes out whole, its body length given as a Content-Length, for
// the router to read at once.
class HttpRequestReader
{
public:
    enum class Status
    {
        NeedMore,
        Complete,
        BadRequest,   // 400
        HeadTooLarge, // 431
        BodyTooLarge, // 413
        Unsupported,  // 501: a transfer coding other than chunked
    };

    HttpRequestReader(size_t maxHeadBytes, size_t maxBodyBytes);

    // Takes the next bytes; after Complete, the bytes past the request are
    // kept for the next one (see Next).
    Status Feed(const char* data, size_t size);
    // Starts the next request with the bytes left over from the last one.
    Status Next();

    bool HeadRead() const { return m_State != State::Head; }
    // Bytes kept that no request has taken yet.
    bool HasBytes() const { return m_Position < m_Buffer.size(); }
    // The client waits for "100 Continue" before it sends the body.
    bool ExpectsContinue() const { return m_ExpectsContinue; }
    // The request line's version is HTTP/1.0.
    bool IsHttp10() const { return m_Http10; }
    // The complete request: the head (without Transfer-Encoding and
    // Expect), a Content-Length of the body, and the body.
    std::string Request() const;

private:
    enum class State
    {
        Head,
        Body,
        ChunkSize,
        ChunkData,
        ChunkEnd,
        Trailer,
        Done
    };

    Status Parse();
    Status ParseHead(size_t end);
    bool TakeLine(std::string& line, size_t limit, Status& failure);

    size_t m_MaxHead, m_MaxBody;
    std::string m_Buffer;
    size_t m_Position = 0;
    size_t m_Scanned = 0;
    State m_State = State::Head;
    std::string m_Head;
    std::string m_Body;
    size_t m_Remaining = 0;
    size_t m_TrailerBytes = 0;
    size_t m_Framing = 0; // bytes of the chunks' size lines and line ends
    bool m_ExpectsContinue = false;
    bool m_Http10 = false;
};

} // namespace GameServer
