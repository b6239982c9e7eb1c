/*
 * Serves a small social network and a set of news files over HTTP, with people, tokens, posts and
 * photos kept in the store. RegisterSocialService builds one SocialService, which first writes the
 * seed into the store and then puts its handlers on the HTTP server, so a bad seed stops the start
 * before a path exists. Requests pass through a common wrapper that turns exceptions into JSON
 * errors and prints a log line. A login stores a token; requests that act as a person first find
 * that person by the bearer token, then check the form, then write.
 */
#include "tools/gameserver/GameServer.Social.h"

#include "tools/gameserver/FormBody.h"
#include "tools/gameserver/Store.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace GameServer
{

namespace
{

// The media type of a stored picture, read from its first bytes: the
// upload's own declared type is whatever the client put there.
const char* PictureType(const std::string& bytes)
{
    // compare(0, n, ...) takes at most n bytes of the upload, so a picture shorter than the mark,
    // or an empty one, simply differs and falls through. The marks are C strings measured up to
    // their first zero byte: one that contains a zero would need the overload that takes a length.
    if (bytes.compare(0, 3, "\xFF\xD8\xFF") == 0)
        return "image/jpeg";
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0)
        return "image/png";
    if (bytes.compare(0, 6, "GIF87a") == 0 || bytes.compare(0, 6, "GIF89a") == 0)
        return "image/gif";
    return "application/octet-stream";
}

// A session lasts 60 days.
constexpr int64_t kTokenSeconds = 60 * 24 * 3600;
// 8 << 20 is 8,388,608 bytes; a file of exactly that size is still taken.
constexpr size_t kMaxSeedFileBytes = size_t(8) << 20;
// Counted in bytes of the decoded value, not in characters: 4096 pass, 4097 make FieldsOf refuse
// the whole form.
constexpr size_t kMaxFieldBytes = 4096;

int64_t SocialNow()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// Identifiers name paths: [0-9A-Za-z_-], 1 to 64 characters.
bool IsSocialId(const std::string& id)
{
    if (id.empty() || id.size() > 64)
        return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-'))
            return false;
    return true;
}

// A news file's name: one path component of [0-9A-Za-z_.-].
bool IsNewsName(const std::string& name)
{
    if (name.empty() || name.size() > 128 || name[0] == '.')
        return false;
    for (char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-' ||
              c == '.'))
            return false;
    return true;
}

// Reads a seed, picture or news file whole, in binary mode so that picture bytes stay as they are.
// The size is judged after the reading, and either failure throws, which ends the start of the
// service.
std::string ReadSeedFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("social seed: cannot read " + path.string());
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() > kMaxSeedFileBytes)
        throw std::runtime_error("social seed: " + path.string() + " is larger than 8 MB");
    return bytes;
}

// 24 random bytes become 48 hexadecimal digits, high half first: the byte 0xa7 gives "a7". A
// failure of the random source throws, which the request wrapper answers with status 500, so no
// token is made from unfilled bytes.
std::string NewToken()
{
    unsigned char bytes[24];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("no random bytes for a token");
    static const char kDigits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : bytes)
    {
        token.push_back(kDigits[byte >> 4]);
        token.push_back(kDigits[byte & 15]);
    }
    return token;
}

void ReplyJSON(httplib::Response& response, int status, const nlohmann::json& body)
{
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

// The nested braces make the object {"error": {"message": "..."}}: the JSON library reads a list
// of pairs that start with a string as an object.
void ReplyError(httplib::Response& response, int status, const std::string& message)
{
    ReplyJSON(response, status, {{"error", {{"message", message}}}});
}

// Holds the handlers and the seed loader. Its one member is the reference to the store, so what a
// request changes is found by the next request through the store, not in this object.
class SocialService
{
public:
    SocialService(Store& store, const std::string& seedPath)
        : m_Store(store)
    {
        if (!seedPath.empty())
            Seed(seedPath);
    }

    // The handlers keep the service alive as long as the server has them.
    static void Register(const std::shared_ptr<SocialService>& service, httplib::Server& http)
    {
        // Wraps a member function into an HTTP handler. The inner lambda copies the shared
        // pointer, which is what keeps the service alive after Register returns. A storage failure
        // is caught ahead of the general case so that it answers 503 and not 500, and the log line
        // comes after the catches so that it shows the final status.
        auto guarded = [service](auto handler)
        {
            return [service, handler](const httplib::Request& request, httplib::Response& response)
            {
                try
                {
                    (service.get()->*handler)(request, response);
                }
                catch (const StorageError& error)
                {
                    std::fprintf(stderr, "vexil-server: social: storage failed: %s\n", error.what());
                    ReplyError(response, 503, "storage failed");
                }
                catch (const std::exception& error)
                {
                    std::fprintf(stderr, "vexil-server: social: %s\n", error.what());
                    ReplyError(response, 500, "internal error");
                }
                // One line a request: what was asked and the answer (never a
                // header, so never a token).
                std::printf("vexil-server: social %s %s %d\n", request.method.c_str(), request.path.c_str(),
                            response.status);
                std::fflush(stdout);
            };
        };
        // The HTTP library takes the first pattern that matches, in the order of registration. The
        // two catch-all patterns must therefore stay last: placed first, they would answer 404 for
        // the paths below them. A new path belongs above them.
        http.Post("/social/graph/oauth/access_token", guarded(&SocialService::AccessToken));
        http.Post("/social/graph/oauth/revoke", guarded(&SocialService::Revoke));
        http.Get("/social/graph/me", guarded(&SocialService::Me));
        http.Get("/social/graph/me/friends", guarded(&SocialService::Friends));
        http.Get(R"(/social/graph/([0-9A-Za-z_-]{1,64})/picture)", guarded(&SocialService::Picture));
        http.Get(R"(/social/graph/photos/([0-9]{1,18}))", guarded(&SocialService::Photo));
        http.Post(R"(/social/graph/([0-9A-Za-z_-]{1,64})/feed)", guarded(&SocialService::Feed));
        http.Post("/social/graph/method/photos.upload", guarded(&SocialService::PhotoUpload));
        http.Post("/social/graph/dialog/stream.publish", guarded(&SocialService::StreamPublish));
        http.Get(R"(/social/news/([0-9A-Za-z_.-]{0,128}))", guarded(&SocialService::News));
        // Anything else under the service is not there (and no game path).
        http.Post(R"(/social/.*)", guarded(&SocialService::Missing));
        http.Get(R"(/social/.*)", guarded(&SocialService::Missing));
    }

private:
    // ---- the seed ----

    void Seed(const std::string& seedPath)
    {
        // File names in the seed are relative to the seed's own folder, not to the working
        // directory: with the seed "data/seed.json", the picture "a.png" is read from
        // "data/a.png".
        const std::filesystem::path base = std::filesystem::path(seedPath).parent_path();
        // With exceptions switched off, a text that is not JSON gives a discarded value, which is
        // no object, so the check below covers both broken JSON and JSON of another kind.
        const nlohmann::json seed = nlohmann::json::parse(ReadSeedFile(seedPath), nullptr, false);
        if (!seed.is_object())
            throw std::runtime_error("social seed: " + seedPath + " is not a JSON object");
        // The whole seed is gathered here and handed to the store in one call at the end. An error
        // in a later person or news file thus throws before anything of the seed is written.
        SocialSeed parsed;
        const nlohmann::json people = seed.value("people", nlohmann::json::array());
        if (!people.is_array())
            throw std::runtime_error("social seed: \"people\" is not a list");
        for (const nlohmann::json& person : people)
        {
            const std::string id = person.value("id", "");
            const std::string name = person.value("name", "");
            if (!IsSocialId(id) || name.empty())
                throw std::runtime_error("social seed: a person needs an id of [0-9A-Za-z_-] and a name");
            std::string picture;
            if (person.contains("picture"))
                picture = ReadSeedFile(base / person.value("picture", ""));
            // The entry is added only after the id, the name and the picture have been accepted.
            // The reference is used within this round alone, since the next emplace_back may move
            // the list's elements.
            SocialPerson& entry = parsed.people.emplace_back();
            entry.id = id;
            entry.name = name;
            entry.email = person.value("email", "");
            entry.picture = picture;
            for (const nlohmann::json& friendId : person.value("friends", nlohmann::json::array()))
            {
                if (!friendId.is_string() || !IsSocialId(friendId.get<std::string>()))
                    throw std::runtime_error("social seed: a friend of " + id + " is not an id");
                entry.friends.push_back(friendId.get<std::string>());
            }
        }
        if (seed.contains("me"))
        {
            const std::string me = seed.value("me", "");
            if (!IsSocialId(me))
                throw std::runtime_error("social seed: \"me\" is not an id");
            parsed.me = me;
        }
        // The object's keys are the file names and its values the contents: a string is the text
        // itself, an object names a file beside the seed. For example {"a.txt": "hello"} stores
        // the five bytes of "hello" under "a.txt".
        const nlohmann::json news = seed.value("news", nlohmann::json::object());
        for (const auto& [name, entry] : news.items())
        {
            if (!IsNewsName(name))
                throw std::runtime_error("social seed: bad news file name " + name);
            std::string content;
            if (entry.is_string())
                content = entry.get<std::string>();
            else if (entry.is_object() && entry.contains("file"))
                content = ReadSeedFile(base / entry.value("file", ""));
            else
                throw std::runtime_error("social seed: news " + name + " is neither a text nor {\"file\": ...}");
            parsed.news.push_back({name, content});
        }
        m_Store.SeedSocial(parsed);
    }

    // ---- sessions ----

    // The person whose token the request carries ("Authorization: Bearer
    // ..."); empty when none is valid.
    std::string Person(const httplib::Request& request)
    {
        // A header shorter than the prefix, or none at all, compares as different and gives the
        // empty person. The comparison is exact, so "bearer" in small letters is not taken. The
        // current time goes to the store with the token, for its expiry to be judged there.
        const std::string header = request.get_header_value("Authorization");
        const std::string prefix = "Bearer ";
        if (header.compare(0, prefix.size(), prefix) != 0)
            return "";
        return m_Store.SocialTokenPerson(header.substr(prefix.size()), SocialNow()).value_or("");
    }

    bool IsFriend(const std::string& person, const std::string& other)
    {
        return m_Store.AreSocialFriends(person, other);
    }

    // Opens a session for the one person that the store names as logging in: the client_id must be
    // digits but does not choose the person. The token is stored before it is sent, with an expiry
    // of now plus 5,184,000 seconds, and the reply gives the same span as expires_in.
    void AccessToken(const httplib::Request& request, httplib::Response& response)
    {
        const std::optional<FormBody> form = FormBody::Parse(request.body);
        if (!form || form->Get("client_id").empty() ||
            form->Get("client_id").find_first_not_of("0123456789") != std::string::npos)
            return ReplyError(response, 400, "a client_id of digits is needed");
        const std::optional<std::string> me = m_Store.SocialLoginPerson();
        if (!me)
            return ReplyError(response, 403, "no person logs in on this service");
        const std::string token = NewToken();
        m_Store.AddSocialToken(token, *me, SocialNow() + kTokenSeconds);
        ReplyJSON(response, 200, {{"access_token", token}, {"expires_in", kTokenSeconds}});
    }

    // The answer is the same whether or not a token came with the request, so a client that
    // repeats its logout, or has lost its token, still gets status 200.
    void Revoke(const httplib::Request& request, httplib::Response& response)
    {
        const std::string header = request.get_header_value("Authorization");
        if (header.compare(0, 7, "Bearer ") == 0)
            m_Store.RevokeSocialToken(header.substr(7));
        ReplyJSON(response, 200, {{"revoked", true}});
    }

    // ---- the graph ----

    void Me(const httplib::Request& request, httplib::Response& response)
    {
        const std::string person = Person(request);
        if (person.empty())
            return ReplyError(response, 401, "no valid access token");
        const std::optional<SocialPerson> found = m_Store.FindSocialPerson(person);
        if (!found)
            return ReplyError(response, 404, "no such person");
        nlohmann::json me = {{"id", person}, {"name", found->name}};
        if (!found->email.empty())
            me["email"] = found->email;
        ReplyJSON(response, 200, me);
    }

    // The list starts as an explicit array, so a person without friends gets "data": [] and not
    // null.
    void Friends(const httplib::Request& request, httplib::Response& response)
    {
        const std::string person = Person(request);
        if (person.empty())
            return ReplyError(response, 401, "no valid access token");
        nlohmann::json data = nlohmann::json::array();
        for (const SocialPerson& other : m_Store.SocialFriends(person))
            data.push_back({{"name", other.name}, {"id", other.id}});
        ReplyJSON(response, 200, {{"data", data}});
    }

    // A person who is unknown and one who has no picture get the same 404. The bytes are sent as
    // stored, with the type that PictureType reads from them.
    void Picture(const httplib::Request& request, httplib::Response& response)
    {
        const std::optional<SocialPerson> found = m_Store.FindSocialPerson(request.matches[1].str());
        if (!found || found->picture.empty())
            return ReplyError(response, 404, "no picture");
        const std::string& bytes = found->picture;
        response.status = 200;
        response.set_content(bytes, PictureType(bytes));
    }

    void Photo(const httplib::Request& request, httplib::Response& response)
    {
        // The route admits 1 to 18 digits. The largest, 999999999999999999, is below the limit of
        // a 64-bit integer, so the conversion neither fails nor overflows; a longer pattern in
        // Register would change that.
        const std::optional<std::string> bytes = m_Store.FindSocialPhoto(int64_t(std::stoll(request.matches[1].str())));
        if (!bytes)
            return ReplyError(response, 404, "no photo");
        response.status = 200;
        response.set_content(*bytes, PictureType(*bytes));
    }

    // Both kinds of post end here: Feed gives a target that may be a friend, StreamPublish gives
    // the author as the target too. The fields must come from FieldsOf, as dump() throws on text
    // that is not UTF-8.
    int64_t StorePost(const std::string& author, const std::string& target, const std::string& kind,
                      const nlohmann::json& fields)
    {
        return m_Store.AddSocialPost(author, target, kind, fields.dump(), SocialNow());
    }

    // The form's fields as a JSON object; nothing when the form is bad or a
    // field is too long or not UTF-8 text.
    static std::optional<nlohmann::json> FieldsOf(const httplib::Request& request)
    {
        const std::optional<FormBody> form = FormBody::Parse(request.body);
        if (!form)
            return std::nullopt;
        nlohmann::json fields = nlohmann::json::object();
        for (const auto& [name, value] : form->Fields())
        {
            if (value.size() > kMaxFieldBytes)
                return std::nullopt;
            fields[name] = value;
        }
        // A trial run: dump() is where the JSON library checks for UTF-8. Failing here gives the
        // client a 400, whereas the same failure in StorePost would reach the request wrapper and
        // become a 500.
        try
        {
            (void)fields.dump();
        }
        catch (const nlohmann::json::exception&)
        {
            return std::nullopt;
        }
        return fields;
    }

    // Writes to the person's own wall or a friend's. "me" is replaced by the person's id before
    // the friend check, so that the check, the stored post and the reply see the real id. Post 7
    // on the wall of "bob" is answered with the id "bob_7".
    void Feed(const httplib::Request& request, httplib::Response& response)
    {
        const std::string person = Person(request);
        if (person.empty())
            return ReplyError(response, 401, "no valid access token");
        std::string target = request.matches[1].str();
        if (target == "me")
            target = person;
        if (target != person && !IsFriend(person, target))
            return ReplyError(response, 403, "not a friend's wall");
        const std::optional<nlohmann::json> fields = FieldsOf(request);
        if (!fields)
            return ReplyError(response, 400, "a form of text fields is needed");
        const int64_t id = StorePost(person, target, "feed", *fields);
        ReplyJSON(response, 200, {{"id", target + "_" + std::to_string(id)}});
    }

    void StreamPublish(const httplib::Request& request, httplib::Response& response)
    {
        const std::string person = Person(request);
        if (person.empty())
            return ReplyError(response, 401, "no valid access token");
        const std::optional<nlohmann::json> fields = FieldsOf(request);
        if (!fields)
            return ReplyError(response, 400, "a form of text fields is needed");
        const int64_t id = StorePost(person, person, "stream.publish", *fields);
        ReplyJSON(response, 200, {{"id", person + "_" + std::to_string(id)}});
    }

    // Takes the picture from the multipart field "picture" and answers with the URL under which
    // Photo serves it. The URL is built from the Host header that the client sent, so it names the
    // server as the client reached it, and the stored photo 12 ends in "/social/graph/photos/12".
    void PhotoUpload(const httplib::Request& request, httplib::Response& response)
    {
        const std::string person = Person(request);
        if (person.empty())
            return ReplyError(response, 401, "no valid access token");
        if (!request.has_file("picture") || request.get_file_value("picture").content.empty())
            return ReplyError(response, 400, "no picture");
        const int64_t id = m_Store.AddSocialPhoto(person, request.get_file_value("picture").content, SocialNow());
        const std::string host = request.get_header_value("Host");
        const std::string scheme = request.ssl ? "https://" : "http://";
        ReplyJSON(response, 200, {{"src_big", scheme + host + "/social/graph/photos/" + std::to_string(id)}});
    }

    // ---- the news host ----

    void News(const httplib::Request& request, httplib::Response& response)
    {
        // The route lets an empty name through, which stands for the index page. A missing file is
        // answered in plain text, unlike the JSON errors of the graph paths.
        std::string name = request.matches[1].str();
        if (name.empty())
            name = "index.html";
        const std::optional<std::string> content = m_Store.FindNewsFile(name);
        if (!content)
        {
            response.status = 404;
            response.set_content("not found\n", "text/plain");
            return;
        }
        // The type follows the end of the name alone: "list.xml" is text/xml, "index.html" is HTML
        // and "notes.txt" is plain text. The size tests come first so that the subtraction cannot
        // go below zero.
        const std::string type = name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0 ? "text/xml"
                                 : name.size() > 5 && name.compare(name.size() - 5, 5, ".html") == 0
                                     ? "text/html; charset=utf-8"
                                     : "text/plain; charset=utf-8";
        response.status = 200;
        response.set_content(*content, type.c_str());
    }

    void Missing(const httplib::Request&, httplib::Response& response) { ReplyError(response, 404, "no such path"); }

    // Not owned: the store has to outlive the HTTP server, whose handlers hold this service.
    Store& m_Store;
};

} // namespace

namespace
{
// Shared by the whole process and read when a server is constructed, so a later change does not
// reach a server that already runs. There is no lock around it.
std::string s_SocialSeed;
} // namespace

void SetSocialSeed(const std::string& path)
{
    s_SocialSeed = path;
}

const std::string& GetSocialSeed()
{
    return s_SocialSeed;
}

// The service is constructed, and so seeded, before Register is entered: if the seed throws, no
// path has been added.
void RegisterSocialService(httplib::Server& http, Store& store, const std::string& seedPath)
{
    SocialService::Register(std::make_shared<SocialService>(store, seedPath), http);
}

} // namespace GameServer
