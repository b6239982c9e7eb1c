#include "Runtime/Utilities/PathNameUtility.h"

#include <gtest/gtest.h>

using namespace Mirel;

namespace
{

struct TwoArgumentCase
{
    const char* a;
    const char* b;
    const char* expected;
};

TEST(PathNameUtility, AppendPathNamePutsExactlyOneSeparatorAtTheSeam)
{
    const TwoArgumentCase cases[] = {
        {"a/", "/b", "a/b"},
        {"a", "b", "a/b"},
        {"", "b", "b"},
        {"a", "", "a"},
        {"a/", "b", "a/b"},
        {"a", "/b", "a/b"},
        {"", "", ""},
        {"/", "/b", "/b"},
        {"a//", "//b", "a///b"},
        {"/x/y", "z.txt", "/x/y/z.txt"},
    };
    for (const TwoArgumentCase& c : cases)
        EXPECT_EQ(AppendPathName(c.a, c.b), c.expected) << "AppendPathName(\"" << c.a << "\", \"" << c.b << "\")";
}

TEST(PathNameUtility, AppendPathNameExtension)
{
    const TwoArgumentCase cases[] = {
        {"file", "txt", "file.txt"}, {"file", "", "file"}, {"dir/file.tar", "gz", "dir/file.tar.gz"}, {"", "x", ".x"}};
    for (const TwoArgumentCase& c : cases)
        EXPECT_EQ(AppendPathNameExtension(c.a, c.b), c.expected) << c.a << " + " << c.b;
}

struct OneArgumentCase
{
    const char* path;
    const char* expected;
};

TEST(PathNameUtility, DeletePathNameExtensionOnlyCutsTheLastComponent)
{
    const OneArgumentCase cases[] = {
        {"dir.x/file", "dir.x/file"},
        {"dir/file.tar.gz", "dir/file.tar"},
        {"file.txt", "file"},
        {"file", "file"},
        {"", ""},
        {"a.b/c.d", "a.b/c"},
        {"dir/.hidden", "dir/"},
        {"name.", "name"},
    };
    for (const OneArgumentCase& c : cases)
        EXPECT_EQ(DeletePathNameExtension(c.path), c.expected) << "DeletePathNameExtension(\"" << c.path << "\")";
}

TEST(PathNameUtility, LastComponentAndTheRest)
{
    const struct
    {
        const char* path;
        const char* last;
        const char* rest;
    } cases[] = {
        {"a/b/c", "c", "a/b"}, {"c", "c", ""}, {"/c", "c", ""}, {"a/b/", "", "a/b"}, {"", "", ""}, {"/", "", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GetLastPathNameComponent(c.path), c.last) << "GetLastPathNameComponent(\"" << c.path << "\")";
        EXPECT_EQ(DeleteLastPathNameComponent(c.path), c.rest) << "DeleteLastPathNameComponent(\"" << c.path << "\")";
    }
}

TEST(PathNameUtility, AbsolutePathsBeginWithASlash)
{
    EXPECT_TRUE(IsAbsoluteFilePath("/a"));
    EXPECT_TRUE(IsAbsoluteFilePath("/"));
    EXPECT_FALSE(IsAbsoluteFilePath("a/b"));
    EXPECT_FALSE(IsAbsoluteFilePath(""));
    EXPECT_FALSE(IsAbsoluteFilePath("\\a")) << "a backslash is no separator";
}

TEST(PathNameUtility, ConvertSeparatorsToForwardSlash)
{
    std::string path = "a\\b\\\\c/d";
    ConvertSeparatorsToForwardSlash(path);
    EXPECT_EQ(path, "a/b//c/d");
}

TEST(PathNameUtility, FindSeparatedPathComponentsSkipsEmptyRuns)
{
    const struct
    {
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {"a/b/c", {"a", "b", "c"}}, {"//a//b/", {"a", "b"}}, {"", {}}, {"///", {}}, {"abc", {"abc"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindSeparatedPathComponents(c.text, strlen(c.text), '/'), c.expected) << "components of " << c.text;

    const char text[] = "x/yz/w";
    EXPECT_EQ(FindSeparatedPathComponents(text, 4, '/'), (std::vector<std::string>{"x", "yz"}))
        << "only the given length is read";
    EXPECT_EQ(FindSeparatedPathComponents("a:b", 3, ':'), (std::vector<std::string>{"a", "b"}));
}

} // namespace
