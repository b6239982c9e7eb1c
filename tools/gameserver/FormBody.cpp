/*
 * Splits a form body into decoded name and value pairs and finds them by name. Parse cuts the raw
 * text at "&" and the first "=" before UrlDecode runs, so an escaped "%26" or "%3D" stays part of
 * its name or value. One bad pair rejects the whole body, and so callers never see a partly read
 * form.
 */
#include "tools/gameserver/FormBody.h"

namespace GameServer
{

namespace
{

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::string> UrlDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '+')
            out.push_back(' ');
        else if (c == '%')
        {
            // Both digits must be there: "%4" at the end of the text is refused, while in "%41"
            // the last digit is at i + 2 and passes.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        }
        else
            out.push_back(c);
    }
    return out;
}

std::optional<FormBody> FormBody::Parse(std::string_view body)
{
    FormBody form;
    // An empty body is a valid form without fields; the loop below would refuse it as a pair
    // without "=".
    if (body.empty())
        return form;
    size_t start = 0;
    // The "<=" lets a trailing "&" count as one more, empty pair, so "a=1&" is refused.
    while (start <= body.size())
    {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos)
            end = body.size();
        const std::string_view pair = body.substr(start, end - start);
        const size_t equals = pair.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        std::optional<std::string> name = UrlDecode(pair.substr(0, equals));
        std::optional<std::string> value = UrlDecode(pair.substr(equals + 1));
        if (!name || !value || name->empty() || form.Has(*name))
            return std::nullopt;
        form.m_Fields.emplace_back(std::move(*name), std::move(*value));
        start = end + 1;
    }
    return form;
}

bool FormBody::Has(std::string_view name) const
{
    for (const auto& field : m_Fields)
        if (field.first == name)
            return true;
    return false;
}

// The reference points into the form and must not be used after the form is gone. Use Has to tell
// a missing field from an empty one.
const std::string& FormBody::Get(std::string_view name) const
{
    static const std::string empty;
    for (const auto& field : m_Fields)
        if (field.first == name)
            return field.second;
    return empty;
}

} // namespace GameServer
