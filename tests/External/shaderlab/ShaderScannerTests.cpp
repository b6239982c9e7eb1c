/*
 * Feeds short texts to the scanner and compares the token stream, the line counter and the
 * recorded errors with expected values. The scanner is modal: words such as ZTest, SetTexture or
 * Bind change the set of keywords, and a later word or a closing brace changes it back, so many
 * cases put a word before and after the switch. Scan drives one scanner to the end of its text,
 * small builders make the expected tokens, and ExpectTokens joins the two for tables. Each Scan
 * call has its own scanner, so no mode or line number carries over between cases.
 */
#include "External/shaderlab/Library/ErrorList.h"
#include "External/shaderlab/Library/ShaderScanner.h"
#include "ShaderGrammar.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace Mirel
{

// googletest finds this function by argument-dependent lookup in the token's namespace. It has to
// stay outside the unnamed namespace below, or failed comparisons would no longer print these
// fields.
void PrintTo(const ShaderToken& token, std::ostream* out)
{
    *out << "{kind " << token.kind << ", text \"" << token.text << "\", number " << token.number << ", value "
         << token.value << "}";
}

namespace
{

// Collects the tokens up to the end marker, kind 0, which is not stored. Both pointers are
// optional: errors is handed on to the scanner as it is, and lastLine receives the line reached at
// the end of the text.
std::vector<ShaderToken> Scan(const std::string& text, ErrorList* errors = nullptr, int* lastLine = nullptr)
{
    ShaderScanner scanner;
    scanner.SetInput(text.data(), static_cast<int>(text.size()), errors);
    std::vector<ShaderToken> tokens;
    for (;;)
    {
        ShaderToken token = scanner.NextToken();
        if (token.kind == 0)
            break;
        tokens.push_back(token);
    }
    // Taken before ReleaseInput, while the scanner still holds this input.
    if (lastLine)
        *lastLine = scanner.GetLine();
    scanner.ReleaseInput();
    return tokens;
}

// The fields that a builder leaves alone keep the defaults of ShaderToken. An expected keyword
// therefore has no text, number or value set.
ShaderToken Kw(int kind)
{
    ShaderToken token;
    token.kind = kind;
    return token;
}

ShaderToken Val(int kind, int value)
{
    ShaderToken token;
    token.kind = kind;
    token.value = value;
    return token;
}

ShaderToken Text(int kind, const std::string& text)
{
    ShaderToken token;
    token.kind = kind;
    token.text = text;
    return token;
}

ShaderToken Id(const std::string& text)
{
    return Text(TOK_IDENTIFIER, text);
}

ShaderToken Num(float number)
{
    ShaderToken token;
    token.kind = TOK_NUMBER;
    token.number = number;
    return token;
}

// A single character is its own token kind. The cast keeps codes above 127 positive where char is
// signed.
ShaderToken Ch(char c)
{
    return Kw(static_cast<unsigned char>(c));
}

struct TokenCase
{
    const char* text;
    std::vector<ShaderToken> tokens;
};

void ExpectTokens(const std::vector<TokenCase>& cases)
{
    for (const TokenCase& c : cases)
        EXPECT_EQ(Scan(c.text), c.tokens) << "scanning: " << c.text;
}

// The longest match wins, and a keyword beats an identifier of equal length: Pass is a keyword,
// Passes an identifier. Synonyms share a token, so True reads as On and False as Off. The blend
// factors run from 0 for Zero to 10 for OneMinusSrcAlpha, and the four constant factors give 0 and
// 1 again.
TEST(ShaderScanner, InitialModeKeywordsMatchInAnyCaseAndBeatIdentifiersOfTheirLength)
{
    ExpectTokens({
        {"Shader SHADER shader", {Kw(TOK_SHADER), Kw(TOK_SHADER), Kw(TOK_SHADER)}},
        {"Pass Passes", {Kw(TOK_PASS), Id("Passes")}},
        {"SubShader Category GrabPass UsePass Fallback Dependency",
         {Kw(TOK_SUBSHADER), Kw(TOK_CATEGORY), Kw(TOK_GRABPASS), Kw(TOK_USEPASS), Kw(TOK_FALLBACK),
          Kw(TOK_DEPENDENCY)}},
        {"Tags Name LOD Program SubProgram Properties Range Color",
         {Kw(TOK_TAGS), Kw(TOK_NAME), Kw(TOK_LOD), Kw(TOK_PROGRAM), Kw(TOK_SUBPROGRAM), Kw(TOK_PROPERTIES),
          Kw(TOK_RANGE), Kw(TOK_COLOR)}},
        {"Float Vector Matrix Keywords ConstBuffer BindCB",
         {Kw(TOK_FLOAT), Kw(TOK_VECTOR), Kw(TOK_MATRIX), Kw(TOK_KEYWORDS), Kw(TOK_CONSTBUFFER), Kw(TOK_BINDCB)}},
        {"Cull Front Back", {Kw(TOK_CULL), Val(TOK_CULLMODE, 1), Val(TOK_CULLMODE, 2)}},
        {"ZWrite On True Off False", {Kw(TOK_ZWRITE), Kw(TOK_ON), Kw(TOK_ON), Kw(TOK_OFF), Kw(TOK_OFF)}},
        {"Lighting SeparateSpecular AlphaToMask Offset Material BindChannels",
         {Kw(TOK_LIGHTING), Kw(TOK_SEPARATESPECULAR), Kw(TOK_ALPHATOMASK), Kw(TOK_OFFSET), Kw(TOK_MATERIAL),
          Kw(TOK_BINDCHANNELS)}},
        {"Ambient Diffuse Specular Emission Shininess",
         {Kw(TOK_AMBIENT), Kw(TOK_DIFFUSE), Kw(TOK_SPECULAR), Kw(TOK_EMISSION), Kw(TOK_SHININESS)}},
        {"Zero One DstColor SrcColor OneMinusDstColor SrcAlpha OneMinusSrcColor DstAlpha OneMinusDstAlpha "
         "SrcAlphaSaturate OneMinusSrcAlpha",
         {Val(TOK_BLENDFACTOR, 0), Val(TOK_BLENDFACTOR, 1), Val(TOK_BLENDFACTOR, 2), Val(TOK_BLENDFACTOR, 3),
          Val(TOK_BLENDFACTOR, 4), Val(TOK_BLENDFACTOR, 5), Val(TOK_BLENDFACTOR, 6), Val(TOK_BLENDFACTOR, 7),
          Val(TOK_BLENDFACTOR, 8), Val(TOK_BLENDFACTOR, 9), Val(TOK_BLENDFACTOR, 10)}},
        {"Blend OneMinusConstantAlpha ConstantColor",
         {Kw(TOK_BLEND), Val(TOK_BLENDFACTOR, 0), Val(TOK_BLENDFACTOR, 1)}},
        {"ConstantAlpha OneMinusConstantColor", {Val(TOK_BLENDFACTOR, 1), Val(TOK_BLENDFACTOR, 0)}},
        // Words of other modes are identifiers here.
        {"Combine Previous Never", {Id("Combine"), Id("Previous"), Id("Never")}},
    });
}

// The functions run from 1 for Never to 8 for Always, and true counts as 4, the same as LEqual. A
// function ends the mode but an identifier does not: in "ZTest On Less" the word On passes through
// and Less is still function 2.
TEST(ShaderScanner, CompareFunctionModeFollowsZTestAndAlphaTestForOneWord)
{
    ExpectTokens({
        {"ztest true", {Kw(TOK_ZTEST), Val(TOK_COMPAREFUNC, 4)}},
        {"ZTest Off", {Kw(TOK_ZTEST), Kw(TOK_OFF)}},
        {"ZTest False", {Kw(TOK_ZTEST), Kw(TOK_OFF)}},
        {"ZTest Never ZTest Less ZTest Equal ZTest LEqual",
         {Kw(TOK_ZTEST), Val(TOK_COMPAREFUNC, 1), Kw(TOK_ZTEST), Val(TOK_COMPAREFUNC, 2), Kw(TOK_ZTEST),
          Val(TOK_COMPAREFUNC, 3), Kw(TOK_ZTEST), Val(TOK_COMPAREFUNC, 4)}},
        {"AlphaTest Greater 0.5", {Kw(TOK_ALPHATEST), Val(TOK_COMPAREFUNC, 5), Num(0.5f)}},
        {"AlphaTest NotEqual AlphaTest GEqual AlphaTest Always",
         {Kw(TOK_ALPHATEST), Val(TOK_COMPAREFUNC, 6), Kw(TOK_ALPHATEST), Val(TOK_COMPAREFUNC, 7), Kw(TOK_ALPHATEST),
          Val(TOK_COMPAREFUNC, 8)}},
        // Back in the initial mode after the function: Less is an identifier again.
        {"ZTest Less Less", {Kw(TOK_ZTEST), Val(TOK_COMPAREFUNC, 2), Id("Less")}},
        // No other keywords exist in the mode.
        {"ZTest On Less", {Kw(TOK_ZTEST), Id("On"), Val(TOK_COMPAREFUNC, 2)}},
    });
}

// The value is a sum of channel bits: RG is 12, B adds 2 and A adds 1, so RGB is 14 and RGBA 15. A
// mask ends the mode, which is why Cull after RG is a keyword again.
TEST(ShaderScanner, ColorMaskModeReadsChannelLetters)
{
    ExpectTokens({
        {"ColorMask RGB", {Kw(TOK_COLORMASK), Val(TOK_COLORMASKBITS, 14)}},
        {"ColorMask 0", {Kw(TOK_COLORMASK), Val(TOK_COLORMASKBITS, 0)}},
        {"colormask rgba", {Kw(TOK_COLORMASK), Val(TOK_COLORMASKBITS, 15)}},
        {"ColorMask A", {Kw(TOK_COLORMASK), Val(TOK_COLORMASKBITS, 1)}},
        {"ColorMask Off", {Kw(TOK_COLORMASK), Id("Off")}},
        {"ColorMask RG Cull", {Kw(TOK_COLORMASK), Val(TOK_COLORMASKBITS, 12), Kw(TOK_CULL)}},
    });
}

// Sources run from 0 for previous to 3 for primary, and the alpha form adds 4, so texture alpha is
// 1 + 4 = 5. ConstantColor is a keyword here but a blend factor in the initial mode, and Bind does
// not start the bind target mode, so Vertex stays an identifier. Without a closing brace the mode
// goes on, and a following Cull is an identifier too.
TEST(ShaderScanner, SetTextureModeLastsUntilTheNextClosingBrace)
{
    ExpectTokens({
        {"SetTexture [_MainTex] { combine texture * primary double, texture }",
         {Kw(TOK_SETTEXTURE), Text(TOK_BRACKETNAME, "_MainTex"), Ch('{'), Kw(TOK_COMBINE), Val(TOK_COMBINERSOURCE, 1),
          Ch('*'), Val(TOK_COMBINERSOURCE, 3), Kw(TOK_DOUBLE), Ch(','), Val(TOK_COMBINERSOURCE, 1), Ch('}')}},
        {"SetTexture Previous Constant Primary } Previous",
         {Kw(TOK_SETTEXTURE), Val(TOK_COMBINERSOURCE, 0), Val(TOK_COMBINERSOURCE, 2), Val(TOK_COMBINERSOURCE, 3),
          Ch('}'), Id("Previous")}},
        {"SetTexture previous alpha texture alpha constant alpha primary alpha",
         {Kw(TOK_SETTEXTURE), Val(TOK_COMBINERSOURCE, 4), Val(TOK_COMBINERSOURCE, 5), Val(TOK_COMBINERSOURCE, 6),
          Val(TOK_COMBINERSOURCE, 7)}},
        // The two-word sources need exactly one space.
        {"SetTexture combine previous  alpha",
         {Kw(TOK_SETTEXTURE), Kw(TOK_COMBINE), Val(TOK_COMBINERSOURCE, 0), Id("alpha")}},
        {"SetTexture One Quad Double Lerp Dot3 Dot3rgba LightmapMode ConstantColor",
         {Kw(TOK_SETTEXTURE), Kw(TOK_ONE), Kw(TOK_QUAD), Kw(TOK_DOUBLE), Kw(TOK_LERP), Kw(TOK_DOT3), Kw(TOK_DOT3RGBA),
          Kw(TOK_LIGHTMAPMODE), Kw(TOK_CONSTANTCOLOR)}},
        {"SetTexture 2D 3D Cube Rect Any SetTexture",
         {Kw(TOK_SETTEXTURE), Val(TOK_TEXTUREDIM, 2), Val(TOK_TEXTUREDIM, 3), Val(TOK_TEXTUREDIM, 4),
          Val(TOK_TEXTUREDIM, 2), Val(TOK_TEXTUREDIM, 5), Kw(TOK_SETTEXTURE)}},
        {"SetTexture Bind Vertex", {Kw(TOK_SETTEXTURE), Kw(TOK_BIND), Id("Vertex")}},
        {"SetTexture Float Vector Matrix Keywords ConstBuffer BindCB Range Cull",
         {Kw(TOK_SETTEXTURE), Kw(TOK_FLOAT), Kw(TOK_VECTOR), Kw(TOK_MATRIX), Kw(TOK_KEYWORDS), Kw(TOK_CONSTBUFFER),
          Kw(TOK_BINDCB), Id("Range"), Id("Cull")}},
        // A texture dimension enters the mode: Range is not a keyword after it,
        // Float is.
        {"2D Range Float", {Val(TOK_TEXTUREDIM, 2), Id("Range"), Kw(TOK_FLOAT)}},
    });
}

// TexGen is reached from the texture mode, and a generation mode returns there. Other keywords
// such as Cull and Color do not leave it, so the later SetTexture and Float are identifiers, and
// 2D falls apart into the number 2 and the identifier D.
TEST(ShaderScanner, TexGenModeKnowsGenerationModesAndMostInitialKeywords)
{
    ExpectTokens({
        {"SetTexture TexGen SphereMap", {Kw(TOK_SETTEXTURE), Kw(TOK_TEXGEN), Val(TOK_TEXGENMODE, 1)}},
        {"SetTexture TexGen ObjectLinear TexGen EyeLinear TexGen CubeReflect TexGen CubeNormal",
         {Kw(TOK_SETTEXTURE), Kw(TOK_TEXGEN), Val(TOK_TEXGENMODE, 2), Kw(TOK_TEXGEN), Val(TOK_TEXGENMODE, 3),
          Kw(TOK_TEXGEN), Val(TOK_TEXGENMODE, 4), Kw(TOK_TEXGEN), Val(TOK_TEXGENMODE, 5)}},
        // After the mode the scanner is back in the texture mode.
        {"SetTexture TexGen SphereMap Combine",
         {Kw(TOK_SETTEXTURE), Kw(TOK_TEXGEN), Val(TOK_TEXGENMODE, 1), Kw(TOK_COMBINE)}},
        {"SetTexture TexGen Cull Color SetTexture Float 2D",
         {Kw(TOK_SETTEXTURE), Kw(TOK_TEXGEN), Kw(TOK_CULL), Kw(TOK_COLOR), Id("SetTexture"), Id("Float"), Num(2.0f),
          Id("D")}},
    });
}

// A fog mode word does not end the scanner mode, so several Mode statements can follow each other.
// Global is -1, the fog mode that the parser tests expect as default. Range takes plain numbers
// here, and after the brace Mode is an identifier again.
TEST(ShaderScanner, FogModeKnowsFogWordsUntilTheClosingBrace)
{
    ExpectTokens({
        {"Fog { Mode Off }", {Kw(TOK_FOG), Ch('{'), Kw(TOK_MODE), Val(TOK_FOGMODE, 0), Ch('}')}},
        {"Fog { Mode Linear Mode Exp Mode Exp2 Mode Global }",
         {Kw(TOK_FOG), Ch('{'), Kw(TOK_MODE), Val(TOK_FOGMODE, 1), Kw(TOK_MODE), Val(TOK_FOGMODE, 2), Kw(TOK_MODE),
          Val(TOK_FOGMODE, 3), Kw(TOK_MODE), Val(TOK_FOGMODE, -1), Ch('}')}},
        {"Fog { Color (1,0,0,1) Density 0.5 Range 1, 10 } Mode",
         {Kw(TOK_FOG),   Ch('{'), Kw(TOK_COLOR), Ch('('), Num(1),  Ch(','),         Num(0),
          Ch(','),       Num(0),  Ch(','),       Num(1),  Ch(')'), Kw(TOK_DENSITY), Num(0.5f),
          Kw(TOK_RANGE), Num(1),  Ch(','),       Num(10), Ch('}'), Id("Mode")}},
    });
}

TEST(ShaderScanner, ColorMaterialModeSkipsEverythingButItsTwoWords)
{
    int line = 0;
    // Of the three line breaks the first two lie in the skipped part. The third comes after
    // AmbientAndDiffuse has ended the mode and is counted, so the line goes from 1 to 2.
    std::vector<ShaderToken> tokens = Scan("ColorMaterial\n{ junk 12 \n AmbientAndDiffuse\nCull", nullptr, &line);
    std::vector<ShaderToken> expected = {Kw(TOK_COLORMATERIAL), Val(TOK_COLORMATERIALMODE, 2), Kw(TOK_CULL)};
    EXPECT_EQ(tokens, expected);
    EXPECT_EQ(line, 2) << "line breaks skipped in the mode are not counted";
    ExpectTokens({{"ColorMaterial Emission Emission",
                   {Kw(TOK_COLORMATERIAL), Val(TOK_COLORMATERIALMODE, 1), Kw(TOK_EMISSION)}}});
}

// A string or a comma does not end the mode, so the target can follow the quoted source name.
// TexCoord0 to TexCoord7 take 5 to 12 and Attr0 to Attr15 take 13 to 28, so Attr3 is 13 + 3 = 16.
// Plain TexCoord is 4, distinct from TexCoord0, while Color and Color0 are both 2. Initial
// keywords such as Cull still match.
TEST(ShaderScanner, BindTargetModeReadsOneTarget)
{
    ExpectTokens({
        {"Bind \"vertex\", vertex", {Kw(TOK_BIND), Text(TOK_STRING, "vertex"), Ch(','), Val(TOK_BINDTARGET, 1)}},
        {"Bind Color Bind Color0 Bind Normal Bind TexCoord",
         {Kw(TOK_BIND), Val(TOK_BINDTARGET, 2), Kw(TOK_BIND), Val(TOK_BINDTARGET, 2), Kw(TOK_BIND),
          Val(TOK_BINDTARGET, 3), Kw(TOK_BIND), Val(TOK_BINDTARGET, 4)}},
        {"Bind TexCoord0 Bind TexCoord7 Bind Attr0 Bind Attr15",
         {Kw(TOK_BIND), Val(TOK_BINDTARGET, 5), Kw(TOK_BIND), Val(TOK_BINDTARGET, 12), Kw(TOK_BIND),
          Val(TOK_BINDTARGET, 13), Kw(TOK_BIND), Val(TOK_BINDTARGET, 28)}},
        {"Bind Tangent", {Kw(TOK_BIND), Id("Tangent")}},
        // Back in the initial mode after a target: Color is the keyword again.
        {"Bind Vertex Color", {Kw(TOK_BIND), Val(TOK_BINDTARGET, 1), Kw(TOK_COLOR)}},
        {"Bind Cull", {Kw(TOK_BIND), Kw(TOK_CULL)}},
    });
}

// A minus belongs to a number when it touches it, and the point may come first or last. A plus, an
// exponent or a second point is not part of the number, so 1.2.3 splits into 1.2 and .3. In 2Dx
// the dimension word 2D is longer than the number 2 and wins. Digits beyond the range of an int
// still give the nearest float.
TEST(ShaderScanner, NumberForms)
{
    ExpectTokens({
        {"0", {Num(0.0f)}},
        {"42", {Num(42.0f)}},
        {"-.5", {Num(-0.5f)}},
        {".25", {Num(0.25f)}},
        {"1.", {Num(1.0f)}},
        {"-3.75", {Num(-3.75f)}},
        {"0.1", {Num(static_cast<float>(0.1))}},
        {"1e5", {Num(1.0f), Id("e5")}},
        {"+1", {Ch('+'), Num(1.0f)}},
        {"1.2.3", {Num(1.2f), Num(0.3f)}},
        {"- 1", {Ch('-'), Num(1.0f)}},
        {"2Dx", {Val(TOK_TEXTUREDIM, 2), Id("x")}},
        {"12345678901234567890", {Num(12345678901234567890.0f)}},
    });
}

// A bracket name is one token if the brackets touch the name. A digit or a space after the opening
// bracket breaks the match, and the bracket comes back as a single character with the rest scanned
// on its own. An unclosed string falls back to its quote character in the same way.
TEST(ShaderScanner, BracketNamesStringsAndSingleCharacters)
{
    ExpectTokens({
        {"[_MainTex]", {Text(TOK_BRACKETNAME, "_MainTex")}},
        {"[#a1]", {Text(TOK_BRACKETNAME, "#a1")}},
        {"[1a]", {Ch('['), Num(1.0f), Id("a"), Ch(']')}},
        {"[ a]", {Ch('['), Id("a"), Ch(']')}},
        {"\"Some text { } \"", {Text(TOK_STRING, "Some text { } ")}},
        {"\"\"", {Text(TOK_STRING, "")}},
        {"\"unterminated", {Ch('"'), Id("unterminated")}},
        {"{ } , = ( ) * + - ;",
         {Ch('{'), Ch('}'), Ch(','), Ch('='), Ch('('), Ch(')'), Ch('*'), Ch('+'), Ch('-'), Ch(';')}},
        {"_a#1 #x", {Id("_a#1"), Id("#x")}},
    });
    // Bytes above 127 keep their code, which the grammar uses nowhere.
    std::vector<ShaderToken> high = Scan("a\xC3\xA9");
    std::vector<ShaderToken> expected = {Id("a"), Kw(0xC3), Kw(0xA9)};
    EXPECT_EQ(high, expected);
}

TEST(ShaderScanner, CountsLinesOverBreaksStringsAndComments)
{
    struct LineCase
    {
        const char* text;
        int line;
    };
    // Two different break characters in a row count once, two equal ones twice. #line names the
    // line after the directive: with 40, x is on 40 and y on 41. Without digits it gives 0, and
    // digits separated by a space join, so 4 2 is 42. Too large a number is cut to 2147483647, the
    // largest int, and further breaks do not raise it.
    const LineCase cases[] = {
        {"a", 1},
        {"a\nb", 2},
        {"a\r\nb", 2},
        {"a\n\rb", 2},
        {"a\rb", 2},
        {"a\n\nb", 3},
        {"a\r\r", 3},
        {"\"two\nline\nstring\"", 3},
        {"// comment\nx", 2},
        {"/* one\ntwo\r\nthree */ x", 3},
        {"/* \r\r */", 3},
        {"#LINE 40\nx", 40},
        {"a\n\n#line 40\nx\ny", 41},
        {"#line\nx", 0},
        {"#line 4 2\nx", 42},
        {"#line 99999999999999999999\n", 2147483647},
        {"#line 2147483647\n\n\n", 2147483647},
    };
    for (const LineCase& c : cases)
    {
        int line = 0;
        Scan(c.text, nullptr, &line);
        EXPECT_EQ(line, c.line) << "text: " << c.text;
    }
}

// An opener adds a level, a closer removes one, and tokens resume at level 0. In the overlapping
// case the slash of the inner closer and the star after it form a new opener, so the levels run 1,
// 2, 1, 2, 1, 0 and both y and z stay inside the comment.
TEST(ShaderScanner, BlockCommentsNest)
{
    ExpectTokens({
        {"a /* b */ c", {Id("a"), Id("c")}},
        {"a /* outer /* inner */ still comment */ c", {Id("a"), Id("c")}},
        {"a /* x **/ c", {Id("a"), Id("c")}},
        {"a /* // */ c", {Id("a"), Id("c")}},
        // After an inner close the next character is read at once: "*" opens
        // again.
        {"a /* /* x */* y */ z */ c", {Id("a"), Id("c")}},
        {"a /**/ c", {Id("a"), Id("c")}},
    });
    ErrorList errors;
    // The inner closer leaves the outer comment open, so nothing but the first token is returned.
    // The error carries the line where the input ended, and the final break has been counted by
    // then.
    std::vector<ShaderToken> tokens = Scan("a /* /* inner */ open\n", &errors);
    ASSERT_EQ(tokens.size(), 1u);
    ASSERT_EQ(errors.GetSize(), 1u);
    EXPECT_EQ(errors.GetEntries().begin()->message, "Parse error: Block comment not closed (EOF in comment)");
    EXPECT_EQ(errors.GetEntries().begin()->line, 2);
}

TEST(ShaderScanner, WarningAndErrorDirectivesGoToTheErrorList)
{
    ErrorList errors;
    std::vector<ShaderToken> tokens = Scan("a\n#warning  careful now \n\n#ERROR\tbroken\r\nb", &errors);
    std::vector<ShaderToken> expected = {Id("a"), Id("b")};
    EXPECT_EQ(tokens, expected);
    ASSERT_EQ(errors.GetSize(), 2u);
    ErrorList::Container::const_iterator it = errors.GetEntries().begin();
    // Blanks between the directive word and its text are dropped, while a blank at the end of the
    // text is kept.
    EXPECT_EQ(it->message, "careful now ");
    EXPECT_EQ(it->line, 2);
    EXPECT_EQ(it->warning, 1);
    ++it;
    EXPECT_EQ(it->message, "broken");
    EXPECT_EQ(it->line, 3) << "the directive's line break is not counted";
    EXPECT_EQ(it->warning, 0);
}

// A directive needs both some text and a line break after it. The #warning cases lack the text and
// the #error cases lack the break. Either way one error is recorded and the scanner answers the
// end of input, so the x on the next line is not returned.
TEST(ShaderScanner, UnterminatedDirectivesEndTheInput)
{
    struct DirectiveCase
    {
        const char* text;
        const char* message;
    };
    const DirectiveCase cases[] = {
        {"#warning\nx", "Parse error: #warning not terminated"},
        {"#warning   \nx", "Parse error: #warning not terminated"},
        {"#error no line end", "Parse error: #error not terminated"},
        {"#ERROR", "Parse error: #error not terminated"},
    };
    for (const DirectiveCase& c : cases)
    {
        ErrorList errors;
        std::vector<ShaderToken> tokens = Scan(c.text, &errors);
        EXPECT_TRUE(tokens.empty()) << c.text;
        ASSERT_EQ(errors.GetSize(), 1u) << c.text;
        EXPECT_EQ(errors.GetEntries().begin()->message, c.message);
        EXPECT_EQ(errors.GetEntries().begin()->line, 1);
    }
}

TEST(ShaderScanner, RestartsInTheInitialModeAtLineOne)
{
    ShaderScanner scanner;
    std::string first = "ZTest\n\n";
    scanner.SetInput(first.data(), static_cast<int>(first.size()), nullptr);
    EXPECT_EQ(scanner.NextToken().kind, TOK_ZTEST);
    EXPECT_EQ(scanner.NextToken().kind, 0);
    EXPECT_EQ(scanner.GetLine(), 3);
    std::string second = "Less";
    scanner.SetInput(second.data(), static_cast<int>(second.size()), nullptr);
    EXPECT_EQ(scanner.NextToken(), Id("Less"));
    EXPECT_EQ(scanner.GetLine(), 1);
    EXPECT_EQ(scanner.NextToken().kind, 0);
    EXPECT_EQ(scanner.NextToken().kind, 0) << "the end is answered again";
}

} // namespace
} // namespace Mirel
