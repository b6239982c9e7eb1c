/*
 * Keeps a log-in token for the graph host and builds, sends and interprets the requests that use
 * it. Log-in arrives either as the JSON answer to an accepted alert or as an opened link; both end
 * in FinishLogin, which stores the token with its expiry and tells the waiting delegate. Named
 * methods and published dialogs go through RequestWithGraphPath, which puts the stored token in a
 * header. Alert and reply callbacks test the shared m_Alive flag before they touch the session or
 * a delegate. That flag has no lock, so the session and its callbacks must share one thread.
 */
#include "Classes/Social/SocialSession.h"
#include "Classes/Social/SocialHttp.h"
#include "Platform/os/OSAlertView.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <ctime>
#include <utility>

namespace Mirel
{

namespace
{

// A graph reply larger than this is refused.
constexpr size_t kMaxGraphReplyBytes = size_t(1) << 20;
constexpr long kGraphTimeoutSeconds = 30;
const char kMultipartBoundary[] = "----VexilSocialPart7f3a9c";

int64_t NowSeconds()
{
    return int64_t(std::time(nullptr));
}

bool HasData(const std::vector<SocialParam>& params)
{
    for (const SocialParam& param : params)
        if (param.isData)
            return true;
    return false;
}

// Joins the pairs as "client_id=1&scope=a". Names and texts are encoded, so a '&' or '=' inside
// one can't split the body. The bytes of a data parameter are not written here;
// RequestWithGraphPath picks MultipartBody for a POST that has any.
std::string FormBody(const std::vector<SocialParam>& params)
{
    std::string body;
    for (const SocialParam& param : params)
    {
        if (!body.empty())
            body += '&';
        body += SocialUrlEncode(param.name) + "=" + SocialUrlEncode(param.text);
    }
    return body;
}

std::vector<uint8_t> MultipartBody(const std::vector<SocialParam>& params)
{
    // A std::string holds zero bytes too, so binary data can be appended next to the text headers.
    std::string body;
    for (const SocialParam& param : params)
    {
        // Each part opens with two dashes and the boundary, while the Content-Type header names
        // the boundary without those dashes.
        body += std::string("--") + kMultipartBoundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + SocialUrlEncode(param.name) + "\"";
        if (param.isData)
        {
            body +=
                "; filename=\"" + SocialUrlEncode(param.name) + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
            body.append(param.data.begin(), param.data.end());
        }
        else
            body += "\r\n\r\n" + param.text;
        body += "\r\n";
    }
    // The two extra dashes after the boundary mark the end of the last part; a receiver would
    // otherwise expect another one.
    body += std::string("--") + kMultipartBoundary + "--\r\n";
    return std::vector<uint8_t>(body.begin(), body.end());
}

// The value of name in "a=1&b=2" (percent-decoded); false when absent.
bool QueryValue(const std::string& query, const std::string& name, std::string& value)
{
    size_t at = 0;
    // An empty query still makes one pass, with an empty pair. After the last pair, at becomes
    // size + 1 and ends the loop.
    while (at <= query.size())
    {
        size_t end = query.find('&', at);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(at, end - at);
        // Without a '=' the position is npos and substr(0, npos) is the whole pair, so a bare "a"
        // counts as present with an empty value. The first match wins.
        const size_t equals = pair.find('=');
        if (pair.substr(0, equals) == name)
        {
            const std::string raw = equals == std::string::npos ? "" : pair.substr(equals + 1);
            value.clear();
            for (size_t i = 0; i < raw.size(); ++i)
            {
                // "a%20b+c" becomes "a b c". A '%' without two hex digits after it is kept as it
                // stands, so stoi never sees text it would throw on.
                if (raw[i] == '%' && i + 2 < raw.size() && std::isxdigit((unsigned char)raw[i + 1]) &&
                    std::isxdigit((unsigned char)raw[i + 2]))
                {
                    value.push_back(char(std::stoi(raw.substr(i + 1, 2), nullptr, 16)));
                    // Skips the two digits; the loop's own step passes the '%'.
                    i += 2;
                }
                else
                    value.push_back(raw[i] == '+' ? ' ' : raw[i]);
            }
            return true;
        }
        at = end + 1;
    }
    return false;
}

bool ParseSeconds(const std::string& text, int64_t& seconds)
{
    // Twelve digits reach at most 999999999999, far below the int64_t limit, so the sum can't
    // overflow. Signs and spaces are refused as well. On failure seconds may hold a partial
    // number: "12x" leaves 12.
    if (text.empty() || text.size() > 12)
        return false;
    seconds = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        seconds = seconds * 10 + (c - '0');
    }
    return true;
}

// A token is sent in a header: it may hold no control character or space.
bool IsCleanToken(const std::string& token)
{
    if (token.empty() || token.size() > 512)
        return false;
    // A line break in the token would end the header line early. Bytes of 127 and above are
    // refused too, so what remains is printable ASCII.
    for (unsigned char c : token)
        if (c <= ' ' || c >= 127)
            return false;
    return true;
}

} // namespace

SocialSession::SocialSession(std::string appId, std::string graphRoot)
    : m_AppId(std::move(appId))
    , m_GraphRoot(std::move(graphRoot))
    , m_Alive(std::make_shared<bool>(true))
{
}

// Pending callbacks hold weak pointers to the flag and test both that it still exists and that it
// is true, so they return before using the dead session.
SocialSession::~SocialSession()
{
    *m_Alive = false;
}

bool SocialSession::IsSessionValid() const
{
    // The second of expiry already counts as expired, and a date of 0 is never valid.
    return !m_AccessToken.empty() && m_ExpirationDate > NowSeconds();
}

std::string SocialSession::UrlOf(const std::string& path) const
{
    return m_GraphRoot + path;
}

void SocialSession::ShowAlert(std::unique_ptr<OSAlertView> alert)
{
    m_AnsweredAlert.reset();
    m_Alert = std::move(alert);
    m_Alert->Show();
}

void SocialSession::Authorize(const std::vector<std::string>& permissions, SocialSessionDelegate* delegate)
{
    // The delegate is kept as a plain pointer until FinishLogin, so it must live until the log-in
    // ends. Without a graph host it is called back before Authorize returns.
    m_LoginDelegate = delegate;
    if (m_GraphRoot.empty())
    {
        FinishLogin("", 0, false);
        return;
    }
    // Permissions "a" and "b" give "a,b". The callback keeps its own copy, as the caller's list
    // may be gone when the player answers.
    std::string scope;
    for (const std::string& permission : permissions)
        scope += (scope.empty() ? "" : ",") + permission;
    std::weak_ptr<bool> alive = m_Alive;
    auto answered = [this, alive, scope](OSAlertView&, int button)
    {
        if (alive.expired() || !*alive.lock())
            return;
        // Moving the pointer leaves the alert object in place, so the callback now running stays
        // valid while GetAlert already returns null.
        m_AnsweredAlert = std::move(m_Alert);
        if (button != 1)
        {
            FinishLogin("", 0, false);
            return;
        }
        OSHttpRequest request;
        request.url = UrlOf("oauth/access_token");
        request.post = true;
        const std::string body = FormBody({{"client_id", m_AppId, false, {}}, {"scope", scope, false, {}}});
        request.body.assign(body.begin(), body.end());
        request.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
        request.maxBodyBytes = kMaxGraphReplyBytes;
        request.totalTimeoutSeconds = kGraphTimeoutSeconds;
        StartSocialHttpCall(request,
                            [this, alive](const SocialHttpReply& reply)
                            {
                                if (alive.expired() || !*alive.lock())
                                    return;
                                // With exceptions turned off, a malformed body gives a discarded
                                // value that is not an object, and the test below turns it into a
                                // failed log-in.
                                const nlohmann::json result =
                                    nlohmann::json::parse(reply.body.begin(), reply.body.end(), nullptr, false);
                                // The order matters: operator[] on a const object needs an
                                // existing key, so contains comes first. The lifetime must be a
                                // JSON integer; the text "3600" is refused.
                                if (reply.status < 0 || !result.is_object() || !result.contains("access_token") ||
                                    !result["access_token"].is_string() || !result.contains("expires_in") ||
                                    !result["expires_in"].is_number_integer())
                                {
                                    FinishLogin("", 0, false);
                                    return;
                                }
                                FinishLogin(result["access_token"].get<std::string>(),
                                            result["expires_in"].get<int64_t>(), true);
                            });
    };
    ShowAlert(std::make_unique<OSAlertView>(
        "Log In", "Vexil would like to see your name and your friends, and to post to your wall.",
        std::vector<std::string>{"Cancel", "Log In"}, answered));
}

void SocialSession::FinishLogin(const std::string& token, int64_t expiresIn, bool ok)
{
    SocialSessionDelegate* delegate = m_LoginDelegate;
    // Cleared before the delegate is called, so a delegate that starts a new log-in from its
    // callback doesn't have its registration wiped afterwards.
    m_LoginDelegate = nullptr;
    // Both log-in paths pass this check. A refused token or a lifetime of zero or less becomes a
    // failure, which leaves an earlier token and expiry untouched.
    if (ok && (!IsCleanToken(token) || expiresIn <= 0))
        ok = false;
    if (ok)
    {
        m_AccessToken = token;
        // The lifetime becomes an absolute time: 3600 received at second 1000 gives 4600.
        m_ExpirationDate = NowSeconds() + expiresIn;
    }
    if (delegate == nullptr)
        return;
    if (ok)
        delegate->SessionDidLogin();
    else
        delegate->SessionDidNotLogin();
}

void SocialSession::Logout(SocialSessionDelegate* delegate)
{
    if (!m_AccessToken.empty() && !m_GraphRoot.empty())
    {
        // The service forgets the token too; its answer changes nothing here.
        OSHttpRequest request;
        request.url = UrlOf("oauth/revoke");
        request.post = true;
        request.headers.push_back({"Authorization", "Bearer " + m_AccessToken});
        request.maxBodyBytes = kMaxGraphReplyBytes;
        request.totalTimeoutSeconds = kGraphTimeoutSeconds;
        StartSocialHttpCall(request, nullptr);
    }
    // Cleared only after the revoke request has copied the token into its header. The delegate
    // hears of the log-out at once, without waiting for the reply, even when there was no token.
    m_AccessToken.clear();
    m_ExpirationDate = 0;
    if (delegate)
        delegate->SessionDidLogout();
}

bool SocialSession::IsLoginReturn(const std::string& appId, const std::string& url)
{
    const std::string prefix = "fb" + appId + "://authorize";
    return !appId.empty() && url.compare(0, prefix.size(), prefix) == 0 &&
           (url.size() == prefix.size() || url[prefix.size()] == '#' || url[prefix.size()] == '?' ||
            url[prefix.size()] == '/');
}

bool SocialSession::HandleOpenURL(const std::string& url, SocialSessionDelegate* delegate)
{
    if (!IsLoginReturn(m_AppId, url))
        return false;
    if (m_LoginDelegate == nullptr)
        m_LoginDelegate = delegate;
    // The search starts right after the prefix; the 2 is the length of "fb". A link without '#' or
    // '?' gives an empty query, hence a failed log-in, yet is still reported as handled.
    const size_t mark = url.find_first_of("#?", 2 + m_AppId.size() + std::strlen("://authorize"));
    const std::string query = mark == std::string::npos ? "" : url.substr(mark + 1);
    std::string token, expires;
    int64_t seconds = 0;
    const bool ok = QueryValue(query, "access_token", token) && QueryValue(query, "expires_in", expires) &&
                    ParseSeconds(expires, seconds);
    FinishLogin(token, seconds, ok);
    return true;
}

void SocialSession::RequestWithGraphPath(SocialRequestKind kind, const std::string& path,
                                         const std::vector<SocialParam>& params, const std::string& method,
                                         SocialSessionDelegate* delegate)
{
    std::weak_ptr<bool> alive = m_Alive;
    // Only the token's form is tested, not its expiry, which IsSessionValid answers. The failure
    // is reported before this method returns, so a caller must set its request state before
    // calling.
    if (m_GraphRoot.empty() || !IsCleanToken(m_AccessToken))
    {
        if (delegate)
            delegate->RequestDidFail(kind);
        return;
    }
    OSHttpRequest request;
    request.url = UrlOf(path);
    request.headers.push_back({"Authorization", "Bearer " + m_AccessToken});
    request.maxBodyBytes = kMaxGraphReplyBytes;
    request.totalTimeoutSeconds = kGraphTimeoutSeconds;
    // Other methods carry their parameters in the address: "me" with fields=id becomes
    // "me?fields=id", and a path that already has a '?' is continued with '&'.
    if (method == "POST")
    {
        request.post = true;
        if (HasData(params))
        {
            request.body = MultipartBody(params);
            request.headers.push_back(
                {"Content-Type", std::string("multipart/form-data; boundary=") + kMultipartBoundary});
        }
        else
        {
            const std::string body = FormBody(params);
            request.body.assign(body.begin(), body.end());
            request.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
        }
    }
    else if (!params.empty())
        request.url += (path.find('?') == std::string::npos ? "?" : "&") + FormBody(params);
    StartSocialHttpCall(request,
                        [alive, kind, delegate](const SocialHttpReply& reply)
                        {
                            if (alive.expired() || !*alive.lock() || delegate == nullptr)
                                return;
                            nlohmann::json result =
                                nlohmann::json::parse(reply.body.begin(), reply.body.end(), nullptr, false);
                            // Any JSON object counts as loaded, even one that describes an error,
                            // so the delegate must check for the fields it needs. An array or
                            // plain value is a failure.
                            if (reply.status < 0 || !result.is_object())
                                delegate->RequestDidFail(kind);
                            else
                                delegate->RequestDidLoad(kind, result);
                        });
}

void SocialSession::RequestWithMethodName(SocialRequestKind kind, const std::string& name,
                                          const std::vector<SocialParam>& params, const std::string& method,
                                          SocialSessionDelegate* delegate)
{
    RequestWithGraphPath(kind, "method/" + SocialUrlEncode(name), params, method, delegate);
}

void SocialSession::Dialog(const std::string& name, const std::vector<SocialParam>& params)
{
    std::string prompt, title;
    for (const SocialParam& param : params)
    {
        if (param.name == "user_message_prompt")
            prompt = param.text;
        if (param.name == "attachment")
        {
            // An attachment that doesn't parse, or has no text name, leaves the title empty and
            // the dialog is still shown.
            const nlohmann::json attachment = nlohmann::json::parse(param.text, nullptr, false);
            if (attachment.is_object() && attachment.contains("name") && attachment["name"].is_string())
                title = attachment["name"].get<std::string>();
        }
    }
    std::weak_ptr<bool> alive = m_Alive;
    // The name and parameters are copied, since the alert is answered after this call has
    // returned. Button 1 is "Publish", the second label; the null delegate drops the result.
    auto answered = [this, alive, name, params](OSAlertView&, int button)
    {
        if (alive.expired() || !*alive.lock())
            return;
        m_AnsweredAlert = std::move(m_Alert);
        if (button == 1)
            RequestWithGraphPath(SocialRequestKind::kUnknown, "dialog/" + SocialUrlEncode(name), params, "POST",
                                 nullptr);
    };
    ShowAlert(std::make_unique<OSAlertView>(prompt, title, std::vector<std::string>{"Cancel", "Publish"}, answered));
}

std::string SocialSession::WriteJSON(const nlohmann::json& value)
{
    // Gives compact text without line breaks. Strings in the value must be valid UTF-8, or dump
    // throws.
    return value.dump();
}

} // namespace Mirel
