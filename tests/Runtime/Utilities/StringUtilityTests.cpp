#include "Runtime/Utilities/StringUtility.h"

#include <gtest/gtest.h>

using namespace Mirel;

TEST(StringUtility, FormatCutsAtTheBuffer)
{
    std::string longText(20000, 'x');
    std::string result = Format("%s", longText.c_str());
    EXPECT_EQ(result.size(), 10239u);
    EXPECT_EQ(result, longText.substr(0, 10239));
    EXPECT_EQ(Format("%d-%s", 42, "a"), "42-a");
    EXPECT_EQ(FormatInt(-17, "%i"), "-17");
    EXPECT_EQ(FormatInt(7, "%0300i").size(), 254u) << "FormatInt holds at most 254 characters";
}

TEST(StringUtility, CaseConversionIsAsciiOnly)
{
    EXPECT_EQ(ToLowerString("MiXeD 42 \xC3\x84"), "mixed 42 \xC3\x84");
    EXPECT_EQ(ToUpperString("abc[]{}"), "ABC[]{}") << "only letters change";
    std::string text = "in place";
    ToUpperInPlace(text);
    EXPECT_EQ(text, "IN PLACE");
    EXPECT_EQ(ToLower('@'), '@');
    EXPECT_EQ(ToUpper('`'), '`');
}

TEST(StringUtility, Comparisons)
{
    EXPECT_EQ(StrICmp("CVS", "cvs"), 0);
    EXPECT_LT(StrICmp("a", "B"), 0);
    EXPECT_GT(StrICmp("abc", "ab"), 0);
    EXPECT_LT(StrICmp("ab", "abc"), 0);
    EXPECT_TRUE(BeginsWith("library/mirel default resources", "library/"));
    EXPECT_FALSE(BeginsWith("lib", "library"));
    EXPECT_TRUE(BeginsWith("anything", ""));
    EXPECT_EQ(ConcatCStrings("Managed", "/Mirel.dll"), "Managed/Mirel.dll");
    EXPECT_EQ(StringToInt("123abc"), 123);
    EXPECT_EQ(StringToInt(std::string("-9")), -9);
}
