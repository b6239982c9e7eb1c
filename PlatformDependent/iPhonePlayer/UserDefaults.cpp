#include "PlatformDependent/iPhonePlayer/UserDefaults.h"

#include "PlatformDependent/iPhonePlayer/PhoneSystemServices.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogDataObjectScope.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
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

// Writes the whole text to the temporary file and flushes it to disk. The
// file is the owner's only: the preferences keep a session's access token.
bool WriteFileDurably(const std::string& path, const std::string& text)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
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

// Follows symbolic links from path to the file they name (which need not
// exist yet), so that the file is read, set aside and replaced where it
// really is and the links stay links. False with errno set (ELOOP for a
// loop) when the chain does not end.
bool ResolveLinks(const std::string& path, std::string* target)
{
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat status;
        if (lstat(at.c_str(), &status) != 0)
        {
            // Nothing there (not even a folder on the way): this is where
            // the file will be made.
            if (errno != ENOENT && errno != ENOTDIR)
                return false;
            *target = at;
            return true;
        }
        if (!S_ISLNK(status.st_mode))
        {
            *target = at;
            return true;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t length = readlink(at.c_str(), &link[0], link.size());
        if (length < 0)
            return false;
        link.resize(size_t(length));
        if (link.empty() || link[0] != '/')
        {
            const std::string folder = DeleteLastPathNameComponent(at);
            link = folder.empty() ? link : AppendPathName(folder, link);
        }
        at = link;
    }
    errno = ELOOP;
    return false;
}

// Moves a file that cannot be used out of the way under a name no other
// file has: "<file>.damaged", then "<file>.damaged.2" and on, so that every
// damaged copy is kept. The new name, or empty when it could not be moved.
std::string SetAside(const std::string& path)
{
    for (int number = 1; number < 1000; ++number)
    {
        const std::string aside = path + ".damaged" + (number == 1 ? std::string() : "." + std::to_string(number));
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return std::string();
        // A file system without the no-replace rename: a new link fails
        // the same way on a name that is taken.
        if (link(path.c_str(), aside.c_str()) == 0)
            return unlink(path.c_str()) == 0 ? aside : std::string();
        if (errno != EEXIST)
            return std::string();
    }
    return std::string();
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
    if (m_Path.empty())
        return;
    // Read on first use, which may be while a data file's object is read:
    // what is reported here is about this file, not that object.
    const LogDataObjectScope::Outside unrelated;
    std::string target;
    std::string text;
    std::string reason;
    ReadRegularFileResult result = kReadRegularFileFailed;
    if (!ResolveLinks(m_Path, &target))
        reason = strerror(errno);
    else
        result = ReadRegularFile(target, kMaxFileSize, text, reason);
    if (result == kReadRegularFileMissing)
        return;
    if (result == kReadRegularFileNotRegular)
    {
        result = kReadRegularFileFailed;
        reason = "not a regular file";
    }
    if (result == kReadRegularFileFailed)
    {
        // Whatever is there may still be the user's: it is neither set
        // aside nor written over.
        m_Unreadable = true;
        ErrorString(Format("The user defaults file '%s' cannot be read (%s); its values are not available and "
                           "it is left as it is.",
                           m_Path.c_str(), reason.c_str()));
        return;
    }
    int badLine = 0, badLines = 0;
    if (result == kReadRegularFileDone && Parse(text, &m_Values, &badLine, &badLines))
        return;
    // The values of the good lines are kept (none of a file too large to
    // read or without its header).
    if (result != kReadRegularFileDone)
        m_Values.clear();
    const std::string aside = SetAside(target);
    std::string what;
    if (result == kReadRegularFileTooLarge)
        what = Format("is larger than %d bytes", int(kMaxFileSize));
    else if (badLines > 1)
        what = Format("is damaged (line %d and %d more)", badLine, badLines - 1);
    else
        what = Format("is damaged (line %d)", badLine);
    if (aside.empty())
    {
        m_Values.clear();
        m_Unreadable = true;
        ErrorString(Format("The user defaults file '%s' %s. It could not be set aside (%s); its values are not "
                           "available and it is left as it is.",
                           m_Path.c_str(), what.c_str(), strerror(errno)));
        return;
    }
    if (m_Values.empty())
    {
        ErrorString(Format("The user defaults file '%s' %s. It was set aside as '%s'; the defaults start empty.",
                           m_Path.c_str(), what.c_str(), aside.c_str()));
        return;
    }
    const std::string kept = m_Values.size() == 1
                                 ? std::string("the value of its one good line is kept")
                                 : Format("the values of its %d good lines are kept", int(m_Values.size()));
    ErrorString(Format("The user defaults file '%s' %s. It was set aside as '%s'; %s.", m_Path.c_str(), what.c_str(),
                       aside.c_str(), kept.c_str()));
    // Written back at once, so that the good values are in the file again
    // even when the player never synchronises its defaults.
    m_Changed = true;
    Synchronize();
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

bool UserDefaults::Parse(const std::string& text, std::map<std::string, Value>* values, int* badLine, int* badLines)
{
    values->clear();
    int bad = 0;
    const auto markBad = [&](int lineNumber)
    {
        if (bad++ == 0)
            *badLine = lineNumber;
    };
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size())
    {
        const size_t end = text.find('\n', start);
        ++lineNumber;
        // Every line, the last included, ends with a line feed: a line cut
        // short may hold a cut value, and is not taken.
        if (end == std::string::npos)
        {
            markBad(lineNumber);
            break;
        }
        // A carriage return before the line feed is a line end written by
        // another system's editor; one inside a value is always escaped.
        const size_t length = end > start && text[end - 1] == '\r' ? end - start - 1 : end - start;
        const std::string line = text.substr(start, length);
        start = end + 1;
        if (lineNumber == 1)
        {
            // Without the header (or with another version's) no line can be
            // trusted to mean what it says.
            if (line != kHeader)
            {
                *badLine = 1;
                if (badLines)
                    *badLines = 1;
                return false;
            }
            continue;
        }
        std::string key;
        Value value;
        if (ParseLine(line, &key, &value))
            (*values)[key] = value;
        else
            markBad(lineNumber);
    }
    if (lineNumber == 0)
        markBad(1);
    if (badLines)
        *badLines = bad;
    return bad == 0;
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
    const LogDataObjectScope::Outside unrelated;
    MutexLock lock(m_Mutex);
    if (!m_Changed)
        return true;
    if (m_Path.empty())
    {
        ErrorString("The user defaults cannot be written: there is no preferences folder.");
        return false;
    }
    if (m_Unreadable)
    {
        ErrorString(Format("The user defaults are not written: '%s' could not be read, and writing would replace "
                           "what it holds.",
                           m_Path.c_str()));
        return false;
    }
    const std::string text = Serialize(m_Values);
    if (text.size() > kMaxFileSize)
    {
        ErrorString(Format("The user defaults are not written to '%s': they take %zu bytes, more than the %d a "
                           "file may hold.",
                           m_Path.c_str(), text.size(), int(kMaxFileSize)));
        return false;
    }
    // Written where a link points, beside the real file, so that the link
    // stays.
    std::string target;
    if (!ResolveLinks(m_Path, &target))
    {
        ErrorString(Format("The user defaults could not be written to '%s': %s", m_Path.c_str(), strerror(errno)));
        return false;
    }
    const std::string folder = DeleteLastPathNameComponent(target);
    const std::string temporary = Format("%s.%d.tmp", target.c_str(), int(getpid()));
    if ((!folder.empty() && !CreateDirectoryRecursive(folder)) || !WriteFileDurably(temporary, text) ||
        rename(temporary.c_str(), target.c_str()) != 0)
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
