#pragma once

// The social-network client: a session with the graph host (its address
// and the game's application identifier come from the settings), the
// access token and its expiry, log-in through the platform's alert, graph
// requests by path, named REST methods and named dialogs. Requests carry
// the token in their Authorization header, never in the address, and
// every request keeps the kind it was started with: its result goes to
// the delegate under that kind. Everything runs on the main thread.
//
// Log-in: the alert asks the player; "Log In" posts the application
// identifier and the permissions to "oauth/access_token" on the graph host,
// whose JSON answer {"access_token": ..., "expires_in": seconds} opens the
// session. The same answer can come back as an opened link,
// fb<application id>://authorize#access_token=...&expires_in=... (the
// social network's log-in page returning to the game).

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Mirel
{

class OSAlertView;

enum class SocialRequestKind
{
    kDetails,
    kFriends,
    kPictureUpload,
    kUnknown,
};

class SocialSessionDelegate
{
public:
    virtual ~SocialSessionDelegate() {}
    virtual void SessionDidLogin() = 0;
    // Failed or cancelled.
    virtual void SessionDidNotLogin() = 0;
    virtual void SessionDidLogout() = 0;
    virtual void RequestDidLoad(SocialRequestKind kind, const nlohmann::json& result) = 0;
    virtual void RequestDidFail(SocialRequestKind kind) = 0;
};

// A request parameter: a text, or bytes (sent as a file part).
struct SocialParam
{
    std::string name;
    std::string text;
    bool isData = false;
    std::vector<uint8_t> data;
};

class SocialSession
{
public:
    // graphRoot: an address ending in "/"; empty: no service (every log-in
    // and request fails at once).
    SocialSession(std::string appId, std::string graphRoot);
    ~SocialSession();
    SocialSession(const SocialSession&) = delete;
    SocialSession& operator=(const SocialSession&) = delete;

    const std::string& GetAccessToken() const { return m_AccessToken; }
    // Seconds since 1970; 0: none.
    int64_t GetExpirationDate() const { return m_ExpirationDate; }
    void SetAccessToken(const std::string& token) { m_AccessToken = token; }
    void SetExpirationDate(int64_t seconds) { m_ExpirationDate = seconds; }
    // A token that has not expired.
    bool IsSessionValid() const;

    void Authorize(const std::vector<std::string>& permissions, SocialSessionDelegate* delegate);
    void Logout(SocialSessionDelegate* delegate);
    // True when the link was the log-in page's return (the session then
    // reports the log-in to the delegate of the last Authorize, or to the
    // given one when no log-in was asked for: the game was opened by it).
    bool HandleOpenURL(const std::string& url, SocialSessionDelegate* delegate);
    // Whether a link is the log-in page's return for this application.
    static bool IsLoginReturn(const std::string& appId, const std::string& url);

    // path: relative to the graph host, its identifiers already encoded.
    void RequestWithGraphPath(SocialRequestKind kind, const std::string& path, const std::vector<SocialParam>& params,
                              const std::string& method, SocialSessionDelegate* delegate);
    void RequestWithMethodName(SocialRequestKind kind, const std::string& name, const std::vector<SocialParam>& params,
                               const std::string& method, SocialSessionDelegate* delegate);
    // A named dialog: the platform's alert shows the prompt ("user_message_
    // prompt") and what is posted ("attachment"'s name); "Publish" posts the
    // parameters to "dialog/<name>". Its outcome reaches no one.
    void Dialog(const std::string& name, const std::vector<SocialParam>& params);

    // The alert the session shows (log-in or dialog), or null.
    OSAlertView* GetAlert() const { return m_Alert.get(); }
    // The graph host's address of a path.
    std::string UrlOf(const std::string& path) const;

    static std::string WriteJSON(const nlohmann::json& value);

private:
    void FinishLogin(const std::string& token, int64_t expiresIn, bool ok);
    void ShowAlert(std::unique_ptr<OSAlertView> alert);

    std::string m_AppId;
    std::string m_GraphRoot;
    std::string m_AccessToken;
    int64_t m_ExpirationDate = 0;
    SocialSessionDelegate* m_LoginDelegate = nullptr;
    std::unique_ptr<OSAlertView> m_Alert;
    // An answered alert is kept until the next one: it may not go inside
    // its own callback.
    std::unique_ptr<OSAlertView> m_AnsweredAlert;
    // Set while this session lives; calls that complete after it ended see
    // it cleared.
    std::shared_ptr<bool> m_Alive;
};

} // namespace Mirel
