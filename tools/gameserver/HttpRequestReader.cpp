/*
 * Cuts the bytes of a connection into whole HTTP/1.x requests, state by state. Feed adds bytes to
 * a buffer, and Parse goes through the head, then a body of known length or the chunks and their
 * trailers, until bytes run out, a limit is passed or the request is whole. m_Position marks how
 * much of the buffer is used up, so parsing can stop at a short buffer and go on at the next Feed.
 * After Complete, Next has to be called before the following request is read; a refusal resets
 * nothing.
 */
#include "tools/gameserver/HttpRequestReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace GameServer
{

namespace
{

constexpr size_t kMaxChunkLine = 1024;
// Taken bytes are erased only past this many, because an erase moves the rest of the buffer down.
constexpr size_t kCompactAfter = 65536;

std::string Lower(std::string text)
{
    // The cast keeps bytes above 127 from reaching tolower as negative numbers, which is
    // undefined.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

HttpRequestReader::HttpRequestReader(size_t maxHeadBytes, size_t maxBodyBytes)
    : m_MaxHead(maxHeadBytes)
    , m_MaxBody(maxBodyBytes)
{
}

HttpRequestReader::Status HttpRequestReader::Feed(const char* data, size_t size)
{
    m_Buffer.append(data, size);
    return Parse();
}

HttpRequestReader::Status HttpRequestReader::Next()
{
    // The bytes before m_Position belong to the finished request and go first. Every per-request
    // field is then reset, so a field added to the class needs its reset here. The leftovers are
    // parsed at once: a pipelined request can be Complete without another Feed.
    m_Buffer.erase(0, m_Position);
    m_Position = 0;
    m_Scanned = 0;
    m_State = State::Head;
    m_Head.clear();
    m_Body.clear();
    m_Remaining = 0;
    m_TrailerBytes = 0;
    m_Framing = 0;
    m_ExpectsContinue = false;
    m_Http10 = false;
    return Parse();
}

std::string HttpRequestReader::Request() const
{
    // m_Head stops after its last header line, without the blank line, so that the length can
    // still be added. A request without a body gets a length of 0.
    return m_Head + "Content-Length: " + std::to_string(m_Body.size()) + "\r\n\r\n" + m_Body;
}

// Takes one line without its CRLF. False with failure unchanged means that the line has not ended
// yet; a line over the limit sets BadRequest, ended or not, so that an endless line cannot fill
// the buffer.
bool HttpRequestReader::TakeLine(std::string& line, size_t limit, Status& failure)
{

    const size_t end = m_Buffer.find("\r\n", m_Position);
    if (end == std::string::npos)
    {
        if (m_Buffer.size() - m_Position > limit)
            failure = Status::BadRequest;
        return false;
    }
    if (end - m_Position > limit)
    {
        failure = Status::BadRequest;
        return false;
    }
    line.assign(m_Buffer, m_Position, end - m_Position);
    m_Position = end + 2;
    return true;
}

HttpRequestReader::Status HttpRequestReader::Parse()
{
    for (;;)
    {
        // Bytes already taken are dropped now and then, so that the buffer
        // holds what is not yet read, not the whole request.
        if (m_Position > kCompactAfter)
        {
            m_Buffer.erase(0, m_Position);
            m_Scanned = m_Scanned > m_Position ? m_Scanned - m_Position : 0;
            m_Position = 0;
        }
        Status failure = Status::NeedMore;
        switch (m_State)
        {
        case State::Head:
        {
            // The blank line may be split between two pieces, so the search steps back 3 bytes:
            // after 100 scanned bytes it goes on at 97. Starting from the front each time would
            // make a head sent byte by byte costly.
            const size_t from = std::max(m_Position, m_Scanned > 3 ? m_Scanned - 3 : 0);
            const size_t end = m_Buffer.find("\r\n\r\n", from);
            // An end beyond the limit takes the same path as no end: the buffer then holds more
            // than m_MaxHead, and the result is HeadTooLarge.
            if (end == std::string::npos || end + 4 - m_Position > m_MaxHead)
            {
                m_Scanned = m_Buffer.size();
                if (m_Buffer.size() - m_Position > m_MaxHead)
                    return Status::HeadTooLarge;
                return Status::NeedMore;
            }
            const Status head = ParseHead(end);
            // NeedMore here means that the head was accepted and m_State has moved on, so the loop
            // continues with the body.
            if (head != Status::NeedMore)
                return head;
            break;
        }
        case State::Body:
        {
            // With a length of 0 nothing is taken and the request is done at once, which is how a
            // request without a body ends.
            const size_t take = std::min(m_Remaining, m_Buffer.size() - m_Position);
            m_Body.append(m_Buffer, m_Position, take);
            m_Position += take;
            m_Remaining -= take;
            if (m_Remaining > 0)
                return Status::NeedMore;
            m_State = State::Done;
            break;
        }
        case State::ChunkSize:
        {
            std::string line;
            if (!TakeLine(line, kMaxChunkLine, failure))
                return failure;
            // The chunks' own lines count with the body: tiny chunks with
            // long extensions must not make a capped body cost a lot more.
            m_Framing += line.size() + 4;
            // The 4 counts the line ends after the size and after the data. With limits of 8192
            // and 1048576 bytes the allowance is 270336, so one-byte chunks, at 5 bytes each, are
            // refused from the 54068th on.
            if (m_Framing > m_MaxHead + m_MaxBody / 4)
                return Status::BodyTooLarge;
            const std::string digits = Trim(line.substr(0, line.find(';')));
            if (digits.empty())
                return Status::BadRequest;
            size_t size = 0;
            for (char c : digits)
            {
                if (!std::isxdigit(static_cast<unsigned char>(c)))
                    return Status::BadRequest;
                // Checked before the next digit is added, so a long run of digits is stopped
                // before size can wrap. "1a" gives 1, then 1 * 16 + 10 = 26.
                if (size > m_MaxBody)
                    return Status::BodyTooLarge;
                size = size * 16 + static_cast<size_t>(std::isdigit(static_cast<unsigned char>(c))
                                                           ? c - '0'
                                                           : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
            }
            // The body never exceeds m_MaxBody, so this subtraction cannot wrap, as a sum of the
            // two sizes could.
            if (size > m_MaxBody - m_Body.size())
                return Status::BodyTooLarge;
            m_Remaining = size;
            m_State = size == 0 ? State::Trailer : State::ChunkData;
            break;
        }
        case State::ChunkData:
        {
            const size_t take = std::min(m_Remaining, m_Buffer.size() - m_Position);
            m_Body.append(m_Buffer, m_Position, take);
            m_Position += take;
            m_Remaining -= take;
            if (m_Remaining > 0)
                return Status::NeedMore;
            m_State = State::ChunkEnd;
            break;
        }
        case State::ChunkEnd:
            if (m_Buffer.size() - m_Position < 2)
                return Status::NeedMore;
            if (m_Buffer.compare(m_Position, 2, "\r\n") != 0)
                return Status::BadRequest;
            m_Position += 2;
            m_State = State::ChunkSize;
            break;
        case State::Trailer:
        {
            std::string line;
            // Trailers have the head's limit, for one line and for their sum, and are dropped; the
            // empty line ends the request.
            if (!TakeLine(line, m_MaxHead, failure))
                return failure == Status::BadRequest ? Status::HeadTooLarge : failure;
            m_TrailerBytes += line.size() + 2;
            if (m_TrailerBytes > m_MaxHead)
                return Status::HeadTooLarge;
            if (line.empty())
                m_State = State::Done;
            break;
        }
        case State::Done:
            // The body's bytes are held by the request now; what follows
            // belongs to the next one.
            if (m_Position > 0 && m_Position == m_Buffer.size())
            {
                m_Buffer.clear();
                m_Position = 0;
            }
            return Status::Complete;
        }
    }
}

HttpRequestReader::Status HttpRequestReader::ParseHead(size_t end)
{
    const std::string head = m_Buffer.substr(m_Position, end - m_Position);
    m_Position = end + 4;
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t space1 = requestLine.find(' ');
    const size_t space2 = requestLine.rfind(' ');
    // The method ends at the first space and the version starts after the last, with something
    // needed between: "GET /a" has one space and fails.
    if (space1 == std::string::npos || space1 == 0 || space2 == space1 || space2 == space1 + 1)
        return Status::BadRequest;
    const std::string version = requestLine.substr(space2 + 1);
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return Status::BadRequest;
    m_Http10 = version == "HTTP/1.0";
    m_Head = requestLine + "\r\n";

    bool hasLength = false, chunked = false;
    size_t length = 0;
    while (lineEnd != std::string::npos)
    {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const size_t colon = line.find(':');
        // No name, a space before the colon, or a folded line: not a header
        // a proxy and the router would read alike.
        if (colon == std::string::npos || colon == 0 || line[0] == ' ' || line[0] == '\t' ||
            line.find_first_of(" \t") < colon || line.find_first_of(std::string("\0", 1)) != std::string::npos)
            return Status::BadRequest;
        const std::string name = Lower(line.substr(0, colon));
        const std::string value = Trim(line.substr(colon + 1));
        if (name == "content-length")
        {
            // Eighteen digits always fit in 64 bits, so stoull cannot throw for a number out of
            // range.
            if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string::npos)
                return Status::BadRequest;
            const size_t parsed = std::stoull(value);
            // The same length given twice is accepted; two different ones would leave the end of
            // the body in doubt.
            if (hasLength && parsed != length)
                return Status::BadRequest;
            hasLength = true;
            length = parsed;
            // This header, Transfer-Encoding and Expect stay out of m_Head, since the body is
            // handed on unchunked and Request writes its own length.
            continue;
        }
        if (name == "transfer-encoding")
        {
            if (Lower(value) != "chunked" || chunked)
                return Status::Unsupported;
            chunked = true;
            continue;
        }
        if (name == "expect")
        {
            if (Lower(value) == "100-continue")
                m_ExpectsContinue = true;
            continue;
        }
        m_Head += line + "\r\n";
    }
    // With both, two readers could disagree on where the body ends and the next request begins.
    if (hasLength && chunked)
        return Status::BadRequest;
    if (hasLength && length > m_MaxBody)
        return Status::BodyTooLarge;
    if (chunked)
        m_State = State::ChunkSize;
    else
    {
        m_Remaining = length;
        m_State = State::Body;
    }
    return Status::NeedMore;
}

} // namespace GameServer
