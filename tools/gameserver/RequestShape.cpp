/*
 * Checks the text of a request's fields and builds the body of a refusal. HasShape judges a whole
 * form, using IsDigest and IsProofField for single fields. The functions share no state, and each
 * answers from its arguments alone.
 */
#include "tools/gameserver/RequestShape.h"

#include "tools/gameserver/WireFormat.h"

#include <charconv>

namespace GameServer
{

std::string Refusal(int code)
{
    return std::string("0") + WireFormat::LineSeparator + std::to_string(code) + WireFormat::LineSeparator;
}

std::optional<int64_t> ParseId(const std::string& text)
{
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // The conversion accepts a minus but no plus or leading space, and stops at the first
    // character it cannot use: "12x" leaves the pointer at the x and is refused, as is a number
    // too large for int64_t.
    if (text.empty() || result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

bool IsDigest(const std::string& text, size_t length)
{
    if (text.size() != length)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool IsProofField(const std::string& name)
{
    return name == WireFormat::FieldRequestTime || name == WireFormat::FieldNonce || name == WireFormat::FieldSession;
}

bool HasShape(const FormBody& f, const std::vector<const char*>& fields)
{
    const auto& all = f.Fields();
    if (all.empty() || all.front().first != WireFormat::FieldClientVersion || all.front().second.empty() ||
        all.front().second.size() > 3)
        return false;
    for (const char* name : fields)
        if (!f.Has(name))
            return false;
    for (const auto& field : all)
    {
        // These fields pass unlisted. The signature and the device digest are not among them, so a
        // caller must list both, or a request carrying them is refused here.
        if (field.first == WireFormat::FieldClientVersion || field.first == WireFormat::FieldPasswordHash ||
            IsProofField(field.first))
            continue;
        bool known = false;
        for (const char* name : fields)
            known = known || field.first == name;
        if (!known)
            return false;
    }
    if (f.Has(WireFormat::FieldPasswordHash) && !IsDigest(f.Get(WireFormat::FieldPasswordHash)))
        return false;
    return IsDigest(f.Get(WireFormat::FieldSignature)) && IsDigest(f.Get(WireFormat::FieldDeviceHash));
}

} // namespace GameServer
