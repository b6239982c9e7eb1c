// The social service of vexil-server, started as the program with a seed:
// log-in, the graph's answers, pictures, posts and photos, the news files,
// what survives a restart, and the requests it refuses.

#include "support/GameServerProcess.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace Mirel
{
namespace
{

const char kSocialSecret[] = "social-test-secret";

class SocialServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::ofstream(folder.File("ann.png"), std::ios::binary) << std::string("\x89PNG\r\n\x1a\nANN", 11);
        std::ofstream(folder.File("carol.jpg"), std::ios::binary) << std::string("\xFF\xD8\xFF\xE0") + "CAROL";
        std::ofstream(folder.File("news.html")) << "<html>news</html>";
        std::ofstream(folder.File("seed.json")) << R"({
          "me": "100",
          "people": [
            {"id": "100", "name": "Ann", "email": "ann@example.org", "friends": ["102", "101", "103"]},
            {"id": "101", "name": "alice", "picture": "ann.png"},
            {"id": "102", "name": "Bob"},
            {"id": "103", "name": "Carol", "picture": "carol.jpg"},
            {"id": "104", "name": "Stranger"}
          ],
          "news": {"vexil_iphone_news_triggers.txt": "0012-0003",
                   "vexil_iphone_news.html": {"file": "news.html"}}
        })";
    }

    std::string LogIn(httplib::Client& client)
    {
        const auto reply = client.Post("/social/graph/oauth/access_token", "client_id=123456789012345&scope=email",
                                       "application/x-www-form-urlencoded");
        EXPECT_TRUE(reply) << "no reply";
        if (!reply)
            return "";
        EXPECT_EQ(reply->status, 200) << reply->body;
        const nlohmann::json token = nlohmann::json::parse(reply->body);
        EXPECT_GT(token["expires_in"].get<int64_t>(), 0);
        return token["access_token"].get<std::string>();
    }

    ScratchFolder folder;
};

TEST_F(SocialServiceTest, ALoggedInPlayerReadsThemselvesTheirFriendsAndPictures)
{
    GameServerProcess server(folder, kSocialSecret, {"--social-seed", folder.File("seed.json")});
    ASSERT_GT(server.Port(), 0) << server.Line();
    httplib::Client client("127.0.0.1", server.Port());
    const std::string token = LogIn(client);
    const httplib::Headers auth = {{"Authorization", "Bearer " + token}};

    auto me = client.Get("/social/graph/me", auth);
    ASSERT_TRUE(me);
    EXPECT_EQ(nlohmann::json::parse(me->body),
              (nlohmann::json{{"id", "100"}, {"name", "Ann"}, {"email", "ann@example.org"}}));
    auto friends = client.Get("/social/graph/me/friends", auth);
    ASSERT_TRUE(friends);
    EXPECT_EQ(nlohmann::json::parse(friends->body),
              nlohmann::json::parse(R"({"data": [{"name": "Bob", "id": "102"}, {"name": "alice", "id": "101"},
                                                 {"name": "Carol", "id": "103"}]})"))
        << "in the seed's order: the client sorts";

    auto picture = client.Get("/social/graph/101/picture?type=large");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->body, std::string("\x89PNG\r\n\x1a\nANN", 11));
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
    auto jpeg = client.Get("/social/graph/103/picture?type=large");
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->get_header_value("Content-Type"), "image/jpeg") << "a seeded picture is served as its bytes' type";
    EXPECT_EQ(client.Get("/social/graph/102/picture?type=large")->status, 404) << "no picture";

    // Without a valid token: nothing.
    for (const httplib::Headers& headers : {httplib::Headers{}, httplib::Headers{{"Authorization", "Bearer nope"}},
                                            httplib::Headers{{"Authorization", token}}})
    {
        EXPECT_EQ(client.Get("/social/graph/me", headers)->status, 401);
        EXPECT_EQ(client.Get("/social/graph/me/friends", headers)->status, 401);
    }
    EXPECT_EQ(
        client.Post("/social/graph/oauth/access_token", "client_id=abc", "application/x-www-form-urlencoded")->status,
        400);
    EXPECT_EQ(client.Get("/social/graph/../../etc/passwd/picture")->status, 404);

    // Log-out forgets the token.
    EXPECT_EQ(client.Post("/social/graph/oauth/revoke", auth, "", "text/plain")->status, 200);
    EXPECT_EQ(client.Get("/social/graph/me", auth)->status, 401);
}

TEST_F(SocialServiceTest, PostsGoToOwnOrFriendsWallsAndSurviveARestart)
{
    std::string token;
    std::string photoLink;
    {
        GameServerProcess server(folder, kSocialSecret, {"--social-seed", folder.File("seed.json")});
        httplib::Client client("127.0.0.1", server.Port());
        token = LogIn(client);
        const httplib::Headers auth = {{"Authorization", "Bearer " + token}};
        auto post = client.Post("/social/graph/102/feed", auth, "message=Beat%20that&link=http%3A%2F%2Fx",
                                "application/x-www-form-urlencoded");
        ASSERT_TRUE(post);
        EXPECT_EQ(post->status, 200) << post->body;
        EXPECT_EQ(nlohmann::json::parse(post->body)["id"].get<std::string>().rfind("102_", 0), 0u);
        EXPECT_EQ(
            client.Post("/social/graph/104/feed", auth, "message=hi", "application/x-www-form-urlencoded")->status, 403)
            << "not a friend";
        EXPECT_EQ(client.Post("/social/graph/me/feed", auth, "message", "application/x-www-form-urlencoded")->status,
                  400)
            << "not a form";
        EXPECT_EQ(client
                      .Post("/social/graph/dialog/stream.publish", auth, "api_key=1&attachment=%7B%7D",
                            "application/x-www-form-urlencoded")
                      ->status,
                  200);

        httplib::MultipartFormDataItems items = {{"picture", "PNGBYTES", "picture", "application/octet-stream"}};
        auto upload = client.Post("/social/graph/method/photos.upload", auth, items);
        ASSERT_TRUE(upload);
        ASSERT_EQ(upload->status, 200) << upload->body;
        photoLink = nlohmann::json::parse(upload->body)["src_big"].get<std::string>();
    }
    // Killed and started again (without the seed): the session, the photo
    // and the news are still there.
    GameServerProcess server(folder, kSocialSecret);
    httplib::Client client("127.0.0.1", server.Port());
    const httplib::Headers auth = {{"Authorization", "Bearer " + token}};
    EXPECT_EQ(client.Get("/social/graph/me", auth)->status, 200);
    const std::string prefix = "http://127.0.0.1:";
    ASSERT_EQ(photoLink.rfind(prefix, 0), 0u) << photoLink;
    const std::string photoPath = photoLink.substr(photoLink.find('/', prefix.size()));
    auto photo = client.Get(photoPath.c_str());
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->body, "PNGBYTES");
    auto trigger = client.Get("/social/news/vexil_iphone_news_triggers.txt");
    ASSERT_TRUE(trigger);
    EXPECT_EQ(trigger->body, "0012-0003");
    EXPECT_EQ(client.Get("/social/news/vexil_iphone_news.html")->body, "<html>news</html>");
    EXPECT_EQ(client.Get("/social/news/crosssell_iphone.xml")->status, 404);
    EXPECT_EQ(client.Get("/social/news/..%2Fgames.db")->status, 404);
}

TEST_F(SocialServiceTest, AnUploadedPhotoIsServedAsTheTypeOfItsBytes)
{
    GameServerProcess server(folder, kSocialSecret, {"--social-seed", folder.File("seed.json")});
    ASSERT_GT(server.Port(), 0) << server.Line();
    httplib::Client client("127.0.0.1", server.Port());
    const httplib::Headers auth = {{"Authorization", "Bearer " + LogIn(client)}};
    // What the upload declares does not count: the game posts its JPEG
    // screenshots as "image/jpeg", other clients as anything.
    const struct
    {
        std::string bytes;
        const char* declared;
        const char* served;
    } cases[] = {
        {std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11), "image/jpeg", "image/jpeg"},
        {std::string("\xFF\xD8\xFF\xE1\0\x10"
                     "Exif",
                     10),
         "application/octet-stream", "image/jpeg"},
        {std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "image/jpeg", "image/png"},
        {"GIF89a..", "image/gif", "image/gif"},
        {"PNGBYTES", "image/png", "application/octet-stream"},
    };
    for (const auto& c : cases)
    {
        httplib::MultipartFormDataItems items = {{"picture", c.bytes, "VexilTower.jpg", c.declared}};
        auto upload = client.Post("/social/graph/method/photos.upload", auth, items);
        ASSERT_TRUE(upload);
        ASSERT_EQ(upload->status, 200) << upload->body;
        const std::string link = nlohmann::json::parse(upload->body)["src_big"].get<std::string>();
        auto photo = client.Get(link.substr(link.find("/social/")).c_str());
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->status, 200);
        EXPECT_EQ(photo->body, c.bytes);
        EXPECT_EQ(photo->get_header_value("Content-Type"), c.served) << c.served;
    }
}

TEST_F(SocialServiceTest, ASeedThatDoesNotReadStopsTheStart)
{
    const std::pair<const char*, const char*> seeds[] = {
        {"not JSON", "{"},
        {"an id that names a path", R"({"people": [{"id": "../x", "name": "X"}]})"},
        {"a missing picture", R"({"people": [{"id": "1", "name": "X", "picture": "none.png"}]})"},
        {"a news name with a slash", R"({"news": {"a/b": "x"}})"},
    };
    for (const auto& [what, text] : seeds)
    {
        std::ofstream(folder.File("bad.json"), std::ios::trunc) << text;
        GameServerProcess server(folder, kSocialSecret, {"--social-seed", folder.File("bad.json")});
        EXPECT_EQ(server.Port(), 0) << what << ": " << server.Line();
    }
}

} // namespace
} // namespace Mirel
