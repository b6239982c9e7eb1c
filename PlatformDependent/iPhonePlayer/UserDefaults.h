#pragma once

// The platform's user defaults: typed values by key, kept in one file that
// is read on first use and written, atomically, when synchronised.
//
// The file is text in UTF-8, one line per value, in key order:
//
//   MirelUserDefaults 1
//   <type><TAB><key><TAB><value>
//
// where <type> is "int" (a decimal 64-bit integer), "float" (a double in the
// shortest form that reads back exactly, "." as the decimal point), "string"
// or "array" (a list of strings: each element follows its own TAB; none for
// an empty list). In keys and strings a backslash, a TAB, a line feed and a
// carriage return are written as "\\", "\t", "\n" and "\r". Lines that end
// in a carriage return and line feed read as well. A file that does not read
// this way, or holds more than kMaxFileSize bytes, is reported, renamed to
// "<file>.damaged" ("<file>.damaged.2" and on when that name is taken) and
// the values of its good lines are kept and written back to the file at
// once (none when the header line is wrong or the file is too large). A file that cannot be read at all (no permission,
// a folder, a loop of links) is reported and left as it is: it is not
// written over while this object lives. A symbolic link is read and written
// through: the file it names is replaced, the link stays.

#include "Runtime/Threads/Mutex.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Mirel
{

class UserDefaults
{
public:
    enum ValueType
    {
        kInteger,
        kFloat,
        kString,
        kStringArray,
    };
    struct Value
    {
        ValueType type = kInteger;
        int64_t integer = 0;
        double real = 0.0;
        std::string text;
        std::vector<std::string> list;

        bool operator==(const Value& other) const;
    };

    // Reads the file now (a missing file is an empty set of values).
    explicit UserDefaults(const std::string& path);
    // Far beyond any set of preferences; a file this large is not read.
    static constexpr size_t kMaxFileSize = 16 * 1024 * 1024;
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::string& GetPath() const { return m_Path; }

    // False when the key has no value; the value's copy otherwise.
    bool Get(const std::string& key, Value* value) const;
    void SetInteger(const std::string& key, int64_t value);
    void SetFloat(const std::string& key, double value);
    void SetString(const std::string& key, const std::string& value);
    void SetStringArray(const std::string& key, const std::vector<std::string>& value);
    void Remove(const std::string& key);

    // Writes the values when they changed since the last write: a temporary
    // file beside the file, flushed to disk, then renamed over it. False
    // (reported) when it cannot be written; the values stay to be written
    // by the next call. False (reported) as well, and nothing written, when
    // the file could not be read or the values would not fit in
    // kMaxFileSize.
    bool Synchronize();

    // The file's text for the values, and the values of a text. Parse gives
    // the values of every line that reads, and false when a line does not,
    // with the number of the first bad line and, when asked, how many are
    // bad. A text without the header line gives no values.
    static std::string Serialize(const std::map<std::string, Value>& values);
    static bool Parse(const std::string& text, std::map<std::string, Value>* values, int* badLine,
                      int* badLines = nullptr);

private:
    void Load();
    void Set(const std::string& key, const Value& value);

    mutable Mutex m_Mutex;
    std::string m_Path;
    std::map<std::string, Value> m_Values;
    bool m_Changed = false;
    // The file is there but could not be read: it must not be replaced.
    bool m_Unreadable = false;
};

// The process's user defaults, in "UserDefaults.txt" of the preferences
// folder, created on first use.
UserDefaults& GetStandardUserDefaults();
// Puts the standard user defaults' file in another folder (tests use a
// temporary one); an empty folder brings back the preferences folder. The
// next use reads the file anew, as a new process would.
void SetUserDefaultsFolder(const std::string& folder);

} // namespace Mirel
