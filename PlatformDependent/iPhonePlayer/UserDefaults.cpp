#include "PlatformDependent/iPhonePlayer/UserDefaults.h"

#include "PlatformDependent/iPhonePlayer/PhoneSystemServices.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace Mirel
{

namespace
{

const char kHeader[] = "MirelUserDefaults 1";
const char kFileName[] = "UserDefaults.txt";

std::string Escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

bool Unescape(const std::string& text, std::string* out)
{
    out->clear();
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '\\')
        {
            *out += text[i];
            continue;
        }
        if (++i == text.size())
            return false;
        switch (text[i])
        {
        case '\\':
            *out += '\\';
            break;
        case 't':
            *out += '\t';
            break;
        case 'n':
            *out += '\n';
            break;
        case 'r':
            *out += '\r';
            break;
        default:
            return false;
        }
    }
    return true;
}

std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;)
    {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

template <typename T>
bool ParseNumber(const std::string& text, T* value)
{
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, *value);
    return result.ec == std::errc() && result.ptr == end;
}

bool ParseLine(const std::string& line, std::string* key, UserDefaults::Value* value)
{
    const std::vector<std::string> fields = SplitFields(line);
    if (fields.size() < 2 || !Unescape(fields[1], key))
        return false;
    const std::string& type = fields[0];
    if (type == "array")
    {
        value->type = UserDefaults::kStringArray;
        value->list.resize(fields.size() - 2);
        for (size_t i = 2; i < fields.size(); ++i)
        {
            if (!Unescape(fields[i], &value->list[i - 2]))
                return false;
        }
        return true;
    }
    if (fields.size() != 3)
        return false;
    if (type == "int")
    {
        value->type = UserDefaults::kInteger;
        return ParseNumber(fields[2], &value->integer);
    }
    if (type == "float")
    {
        value->type = UserDefaults::kFloat;
        return ParseNumber(fields[2], &value->real);
    }
    if (type == "string")
    {
        value->type = UserDefaults::kString;
        return Unescape(fields[2], &value->text);
    }
    return false;
}

std::string FormatReal(double value)
{
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

// Writes the whole text to the temporary file and flushes it to disk.
bool WriteFileDurably(const std::string& path, const std::string& text)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t written = 0;
    while (written < text.size())
    {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            close(fd);
            return false;
        }
        written += size_t(n);
    }
    const bool synced = fsync(fd) == 0;
    return close(fd) == 0 && synced;
}

struct StandardState
{
    Mutex lock;
    std::string folder;
    std::unique_ptr<UserDefaults> defaults;
};

StandardState& Standard()
{
    // Never destroyed: other statics may still use the defaults at exit.
    static StandardState* state = new StandardState();
    return *state;
}

} // namespace

bool UserDefaults::Value::operator==(const Value& other) const
{
    if (type != other.type)
        return false;
    switch (type)
    {
    case kInteger:
        return integer == other.integer;
    case kFloat:
        return real == other.real;
    case kString:
        return text == other.text;
    case kStringArray:
        return list == other.list;
    }
    return false;
}

UserDefaults::UserDefaults(const std::string& path)
    : m_Path(path)
{
    Load();
}

void UserDefaults::Load()
{
    if (m_Path.empty() || !IsFileCreated(m_Path))
        return;
    std::string text;
    int badLine = 0;
    if (!ReadStringFromFile(&text, m_Path))
    {
        ErrorString(
            Format("The user defaults file '%s' cannot be read; its values are not available.", m_Path.c_str()));
        return;
    }
    if (Parse(text, &m_Values, &badLine))
        return;
    m_Values.clear();
    const std::string aside = m_Path + ".damaged";
    const bool moved = rename(m_Path.c_str(), aside.c_str()) == 0;
    ErrorString(Format("The user defaults file '%s' is damaged (line %d). %s", m_Path.c_str(), badLine,
                       moved ? Format("It was set aside as '%s'; the defaults start empty.", aside.c_str()).c_str()
                             : "It could not be set aside; the defaults start empty."));
}

std::string UserDefaults::Serialize(const std::map<std::string, Value>& values)
{
    std::string text = std::string(kHeader) + "\n";
    for (const auto& [key, value] : values)
    {
        switch (value.type)
        {
        case kInteger:
            text += "int\t" + Escape(key) + "\t" + std::to_string(value.integer);
            break;
        case kFloat:
            text += "float\t" + Escape(key) + "\t" + FormatReal(value.real);
            break;
        case kString:
            text += "string\t" + Escape(key) + "\t" + Escape(value.text);
            break;
        case kStringArray:
            text += "array\t" + Escape(key);
            for (const std::string& element : value.list)
                text += "\t" + Escape(element);
            break;
        }
        text += "\n";
    }
    return text;
}

bool UserDefaults::Parse(const std::string& text, std::map<std::string, Value>* values, int* badLine)
{
    values->clear();
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size())
    {
        const size_t end = text.find('\n', start);
        ++lineNumber;
        // Every line, the last included, ends with a line feed: a file cut
        // short is damaged.
        if (end == std::string::npos)
        {
            *badLine = lineNumber;
            return false;
        }
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (lineNumber == 1)
        {
            if (line != kHeader)
            {
                *badLine = 1;
                return false;
            }
            continue;
        }
        std::string key;
        Value value;
        if (!ParseLine(line, &key, &value))
        {
            *badLine = lineNumber;
            return false;
        }
        (*values)[key] = value;
    }
    if (lineNumber == 0)
    {
        *badLine = 1;
        return false;
    }
    return true;
}

bool UserDefaults::Get(const std::string& key, Value* value) const
{
    MutexLock lock(m_Mutex);
    auto found = m_Values.find(key);
    if (found == m_Values.end())
        return false;
    *value = found->second;
    return true;
}

void UserDefaults::Set(const std::string& key, const Value& value)
{
    MutexLock lock(m_Mutex);
    Value& stored = m_Values[key];
    if (stored == value)
        return;
    stored = value;
    m_Changed = true;
}

void UserDefaults::SetInteger(const std::string& key, int64_t value)
{
    Value v;
    v.type = kInteger;
    v.integer = value;
    Set(key, v);
}

void UserDefaults::SetFloat(const std::string& key, double value)
{
    Value v;
    v.type = kFloat;
    v.real = value;
    Set(key, v);
}

void UserDefaults::SetString(const std::string& key, const std::string& value)
{
    Value v;
    v.type = kString;
    v.text = value;
    Set(key, v);
}

void UserDefaults::SetStringArray(const std::string& key, const std::vector<std::string>& value)
{
    Value v;
    v.type = kStringArray;
    v.list = value;
    Set(key, v);
}

void UserDefaults::Remove(const std::string& key)
{
    MutexLock lock(m_Mutex);
    if (m_Values.erase(key))
        m_Changed = true;
}

bool UserDefaults::Synchronize()
{
    MutexLock lock(m_Mutex);
    if (!m_Changed)
        return true;
    if (m_Path.empty())
    {
        ErrorString("The user defaults cannot be written: there is no preferences folder.");
        return false;
    }
    const std::string folder = DeleteLastPathNameComponent(m_Path);
    const std::string temporary = Format("%s.%d.tmp", m_Path.c_str(), int(getpid()));
    if ((!folder.empty() && !CreateDirectoryRecursive(folder)) || !WriteFileDurably(temporary, Serialize(m_Values)) ||
        rename(temporary.c_str(), m_Path.c_str()) != 0)
    {
        const int error = errno;
        unlink(temporary.c_str());
        ErrorString(Format("The user defaults could not be written to '%s': %s", m_Path.c_str(), strerror(error)));
        return false;
    }
    m_Changed = false;
    return true;
}

UserDefaults& GetStandardUserDefaults()
{
    StandardState& state = Standard();
    MutexLock lock(state.lock);
    if (!state.defaults)
    {
        const std::string folder = state.folder.empty() ? GetPreferencesPath() : state.folder;
        state.defaults.reset(new UserDefaults(folder.empty() ? std::string() : AppendPathName(folder, kFileName)));
    }
    return *state.defaults;
}

void SetUserDefaultsFolder(const std::string& folder)
{
    StandardState& state = Standard();
    MutexLock lock(state.lock);
    state.folder = folder;
    state.defaults.reset();
}

} // namespace Mirel
