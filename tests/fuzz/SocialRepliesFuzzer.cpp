// Reads the input as every reply the social module takes from its hosts: a
// graph result (friends, details, a photo upload), a product list, a cache
// index, an archived number and a friend's picture. Nothing may crash or
// decode a picture past its size cap; the friends that are taken have clean
// identifiers and are in byte order.

#include "Classes/Social/SocialFiles.h"
#include "Classes/Social/SocialLibImpl.h"
#include "FuzzSupport.h"

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace SocialRepliesFuzzer
{

int TestOneInput(const uint8_t* data, size_t size)
{
    // The layers' records the code under test reaches, as the player makes them.
    MirelFuzz::InstallLayersOnce();
    using namespace Mirel;
    const std::string text(reinterpret_cast<const char*>(data), size);

    const nlohmann::json result = nlohmann::json::parse(text, nullptr, false);
    if (result.is_object())
    {
        Social::Module module{SocialConfig()};
        module.loggedIn = 1;
        module.stateBits = Social::kRequestingFriends | Social::kRequestingDetails | Social::kPublishingPicture;
        module.RequestDidLoad(SocialRequestKind::kFriends, result);
        module.RequestDidLoad(SocialRequestKind::kDetails, result);
        module.RequestDidLoad(SocialRequestKind::kPictureUpload, result);
        for (size_t i = 0; i < module.friends.size(); ++i)
        {
            const std::string& id = module.friends[i].id;
            if (id.empty() ||
                id.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_-") !=
                    std::string::npos)
                std::abort();
            if (i > 0 && std::strcmp(module.friends[i - 1].name.c_str(), module.friends[i].name.c_str()) > 0)
                std::abort();
        }
    }

    Social::ParseProductList(text);
    Social::ParseCacheIndexAccesses(text);

    static const std::string path = "/tmp/mirel-fuzz-social-" + std::to_string(getpid());
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(text.data(), std::streamsize(size));
    }
    ReadArchivedNumber(path);

    int width = 0, height = 0;
    if (CheckSocialPicturePNG(std::vector<uint8_t>(data, data + size), width, height) &&
        (width <= 0 || height <= 0 || width > kMaxSocialPictureSide || height > kMaxSocialPictureSide))
        std::abort();
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_SocialReplies", &TestOneInput);

} // namespace SocialRepliesFuzzer
