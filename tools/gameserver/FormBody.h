#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace GameServer
{

// The fields of an application/x-www-form-urlencoded body, in the order in
// which they came.
class FormBody
{
public:
    // Nothing when the body is not a well-formed form: a pair without "=",
    // a bad percent escape, an empty or repeated name.
    static std::optional<FormBody> Parse(std::string_view body);

    bool Has(std::string_view name) const;
    // The empty text when the field is missing.
    const std::string& Get(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& Fields() const { return m_Fields; }

private:
    std::vector<std::pair<std::string, std::string>> m_Fields;
};

// "%41b+c" -> "Ab c"; nothing on a bad escape.
std::optional<std::string> UrlDecode(std::string_view text);

} // namespace GameServer
