// Web requests and forms as scripts reach them: coroutines that yield a
// download against a test server, the text, headers and error getters, and
// the form, escaping and header-parsing goldens.

#include "ScriptTestSupport.h"

#include "Platform/os/OSHttpTransfer.h"
#include "Runtime/ExportGenerated/MirelEngineWWW.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/WebStream/WWW.h"
#include "support/FixtureCall.h"
#include "support/HttpTestServer.h"

#include <chrono>

namespace MirelTest
{
namespace
{

using namespace Mirel;

// Each download test follows the same path: start a local server, put its address in the script's
// static field with SetUrl, start a named coroutine on a WebFetcher, then pump frames with
// RunUntil until the expected entry is recorded. The golden tests skip all that and call static
// WebCalls methods through Call.
class WWWCallTest : public ScriptTest
{
protected:
    void TearDown() override
    {
        // SetUrl looks up the script class and its static storage, so the URL is cleared before
        // the base class tears down.
        SetUrl("");
        ScriptTest::TearDown();
    }

    // The argument count is part of the method lookup, so the vector must hold exactly as many
    // entries as the managed method has parameters. Only methods that return a string fit here,
    // because the result goes straight to ToStd.
    std::string Call(const char* method, std::vector<void*> arguments)
    {
        return ToStd(CallFixture(ScriptMethod("Behaviours", "WebCalls", method, int(arguments.size())),
                                 std::string("WebCalls.") + method, arguments));
    }
    static MonoString* S(const char* text) { return CreateManagedString(text); }
    // Callers pass a flat list in which names and values alternate. An empty vector gives an array
    // of length zero, not null.
    static MonoArray* Strings(const std::vector<std::string>& texts)
    {
        MonoArray* array = mono_array_new(GetManagedDomain(), mono_get_string_class(), texts.size());
        for (size_t i = 0; i < texts.size(); ++i)
            mono_array_setref(array, i, CreateManagedString(texts[i]));
        return array;
    }
    void SetUrl(const std::string& url)
    {
        MonoClass* fetcher = ScriptClass("Behaviours", "WebFetcher");
        MonoClassField* field = mono_class_get_field_from_name(fetcher, "s_Url");
        // For a field of reference type Mono takes the object pointer itself, not its address. An
        // empty URL is stored as null rather than as an empty string.
        mono_field_static_set_value(mono_class_vtable(GetManagedDomain(), fetcher), field,
                                    url.empty() ? nullptr : CreateManagedString(url));
    }
    // Runs frames, with the downloads polled between them, until the
    // recorder shows an entry starting with the prefix (at most a minute).
    Events RunUntil(const std::string& prefix)
    {
        Events all;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline)
        {
            // Downloads are polled before the frame, so a coroutine resumed in that frame can
            // already see what the poll completed.
            UpdateWWWDownloads();
            Events frame = Frame();
            // The whole frame is kept before the search, so the result also holds entries recorded
            // after the matching one. The search accepts the text anywhere in an entry, not just
            // at its start.
            all.insert(all.end(), frame.begin(), frame.end());
            for (const std::string& event : frame)
                if (event.find(prefix) != std::string::npos)
                    return all;
            OSHttpTransfer::WaitForActivity(10);
        }
        // A timeout marks the test as failed but still returns the events gathered so far, which
        // the callers' own checks then print.
        ADD_FAILURE() << "no " << prefix;
        return all;
    }
    MonoBehaviour* Fetcher()
    {
        GameObject* gameObject = NewGameObject("F");
        MonoBehaviour* fetcher = AddScript(*gameObject, Script("WebFetcher"));
        Drain();
        return fetcher;
    }
    // Matches part of an entry, so a test can leave out whatever surrounds the text it cares
    // about.
    static bool Has(const Events& events, const std::string& entry)
    {
        for (const std::string& event : events)
            if (event.find(entry) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(WWWCallTest, CoroutineYieldsADownloadThenReadsTextHeadersAndDisposal)
{
    HttpTestServer server(
        [](const HttpTestRequest&)
        {
            // The same header comes twice in different case, and the later value, "greeting", is
            // the one the script must read. The content type names no charset, so the two bytes c3
            // a9 must be decoded as UTF-8.
            return HttpTestScript{HttpTestStep::Send(HttpTestResponse(
                200, "caf\xc3\xa9", "x-kind: first\r\nX-Kind: greeting\r\nContent-Type: text/plain\r\n"))};
        });
    SetUrl(server.Url("/hello"));
    MonoBehaviour* fetcher = Fetcher();
    fetcher->StartCoroutineByName("Get", nullptr);
    const Events events = RunUntil("disposed:");
    // While the download is unfinished two of the reads throw. The next check shows the same
    // coroutine reading text, header and error normally once it is done.
    EXPECT_TRUE(Has(events, "before:False / 0 / MirelException / MirelException")) << ::testing::PrintToString(events);
    EXPECT_TRUE(Has(events, "done:True / caf\xc3\xa9 / greeting / no error")) << ::testing::PrintToString(events);
    EXPECT_TRUE(Has(events, "disposed:NullReferenceException:WWW class has already been disposed. / WWW request was "
                            "cancelled"))
        << ::testing::PrintToString(events);
}

TEST_F(WWWCallTest, CharsetOfTheContentTypeDecodesTheText)
{
    HttpTestServer server(
        [](const HttpTestRequest&)
        {
            // The single byte e9 is an accented e in Latin-1 but not valid UTF-8 on its own. The
            // expected c3 a9 therefore appears only if the charset parameter is honoured.
            return HttpTestScript{HttpTestStep::Send(
                HttpTestResponse(200, "caf\xe9", "X-Kind: latin\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"))};
        });
    SetUrl(server.Url("/latin"));
    Fetcher()->StartCoroutineByName("Get", nullptr);
    const Events events = RunUntil("disposed:");
    EXPECT_TRUE(Has(events, "done:True / caf\xc3\xa9 / latin / no error")) << ::testing::PrintToString(events);
}

TEST_F(WWWCallTest, FormPostSendsTheEncodedBodyAndItsContentType)
{
    // The server echoes method and body, so the coroutine's own entry shows what was sent.
    HttpTestServer server(
        [](const HttpTestRequest& request)
        { return HttpTestScript{HttpTestStep::Send(HttpTestResponse(200, request.method + " " + request.body))}; });
    SetUrl(server.Url("/form"));
    Fetcher()->StartCoroutineByName("PostForm", nullptr);
    const Events events = RunUntil("posted:");
    EXPECT_TRUE(Has(events, "posted:POST name=A+B&n=5")) << ::testing::PrintToString(events);
    const auto requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("application/x-www-form-urlencoded", requests[0].Header("Content-Type"));
    // "name=A+B" is 8 bytes, "&" is 1 and "n=5" is 3, which makes 12.
    EXPECT_EQ("12", requests[0].Header("Content-Length"));
}

TEST_F(WWWCallTest, FailuresAndCancellingAFinishedDownload)
{
    HttpTestServer server(
        [](const HttpTestRequest& request)
        {
            // The response promises 50 bytes, sends the 4 of "half" and drops the connection. The
            // download must end as failed, and the 4 in the expected entry equals the bytes that
            // arrived.
            if (request.target == "/cut")
                return HttpTestScript{HttpTestStep::Send("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nhalf"),
                                      HttpTestStep::Cut()};
            return HttpTestScript{HttpTestStep::Send(HttpTestResponse(200, "fine"))};
        });
    SetUrl(server.Url("/cut"));
    MonoBehaviour* fetcher = Fetcher();
    fetcher->StartCoroutineByName("Failing", nullptr);
    EXPECT_TRUE(Has(RunUntil("failed:"), "failed:True / 4"));
    // The same component is used again with a new URL, so a failed download must not keep the next
    // one from finishing.
    SetUrl(server.Url("/fine"));
    fetcher->StartCoroutineByName("GetAndCancelWhenDone", nullptr);
    EXPECT_TRUE(Has(RunUntil("cancelled after done"), "cancelled after done"));
}

TEST_F(WWWCallTest, HeaderArrayPairsAndGetWithoutBodySendsNone)
{
    HttpTestServer server([](const HttpTestRequest&)
                          { return HttpTestScript{HttpTestStep::Send(HttpTestResponse(200, "ok"))}; });
    MonoClass* wwwClass = m_Manager->GetCommonClasses().www;
    ASSERT_NE(nullptr, wwwClass);
    const char body[] = "x";
    MonoArray* post = CreateManagedArrayFromMemory(body, 1, mono_get_byte_class());
    MonoArray* empty = CreateManagedArrayFromMemory(nullptr, 0, mono_get_byte_class());
    struct Case
    {
        MonoArray* body;
        const char* method;
    };
    // Only a body with at least one byte makes a POST; a zero-length array and null both give a
    // GET. Each pass waits for its download before the next starts, so the server's requests can
    // be checked in this order.
    for (const Case& c : {Case{post, "POST"}, Case{empty, "GET"}, Case{nullptr, "GET"}})
    {
        // mono_object_new runs no constructor, so the test makes the initialising call itself.
        MonoObject* www = mono_object_new(GetManagedDomain(), wwwClass);
        // The header list is read in pairs: the second "A" replaces the first, giving "2", and the
        // last "B" has no value and is dropped.
        WWW_CUSTOM_InitWWW(www, CreateManagedString(server.Url("/h")), c.body, Strings({"A", "1", "A", "2", "B"}));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // No frames run here, so the loop has to poll the downloads itself.
        while (!WWW_Get_Custom_PropIsDone(www) && std::chrono::steady_clock::now() < deadline)
        {
            UpdateWWWDownloads();
            OSHttpTransfer::WaitForActivity(10);
        }
        WWW_CUSTOM_DestroyWWW(www, true);
        WWW_CUSTOM_DestroyWWW(www, true); // a disposed object: nothing
    }
    const auto requests = server.Requests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("2", requests[0].Header("A"));
    EXPECT_FALSE(requests[0].HasHeader("B"));
    // Without a body the custom headers are not sent either, nor is a Content-Length.
    for (size_t i = 1; i < 3; ++i)
    {
        EXPECT_EQ("GET", requests[i].method);
        EXPECT_FALSE(requests[i].HasHeader("A"));
        EXPECT_FALSE(requests[i].HasHeader("Content-Length"));
    }
}

TEST_F(WWWCallTest, FormAndEscapingGoldens)
{
    EXPECT_EQ("name=A+B&n=5|application/x-www-form-urlencoded", Call("FormBody", {Strings({"name", "A B", "n", "5"})}));
    EXPECT_EQ("|application/x-www-form-urlencoded", Call("FormBody", {Strings({})}));
    EXPECT_EQ("n=5", Call("FormWithNumber", {}));
    // Each of the seven bytes after "x=" becomes a three-character escape in lower-case hex, so
    // the body is 2 + 21 = 23 characters. Cutting there drops the content type.
    EXPECT_EQ("x=%c3%a9%0a%26%3d%25%2b", Call("FormBody", {Strings({"x", "\xc3\xa9\n&=%+"})}).substr(0, 23));

    struct Case
    {
        const char* escaped;
        const char* text;
    };
    // A complete escape with a bad digit, "%4g", turns into one question mark, while an escape cut
    // short by the end of the text, "a%4", is left as it is.
    const Case decodes[] = {{"%41", "A"}, {"%4g", "?"}, {"a%4", "a%4"}, {"a+b", "a b"}, {"%c3%a9", "\xc3\xa9"}};
    for (const Case& c : decodes)
        EXPECT_EQ(c.text, Call("Unescape", {S(c.escaped)})) << c.escaped;
    EXPECT_EQ("a+b%3f%c3%a9", Call("Escape", {S("a b?\xc3\xa9")}));
    EXPECT_EQ("", Call("Escape", {S("")}));
    // Calls the fixture directly, since the std::string that Call returns could not tell a null
    // reference from empty text.
    EXPECT_EQ(nullptr, CallFixture(ScriptMethod("Behaviours", "WebCalls", "Escape", 1), "Escape", {nullptr}));
    MonoBoolean same = *static_cast<MonoBoolean*>(mono_object_unbox(CallFixture(
        ScriptMethod("Behaviours", "WebCalls", "UnescapeKeepsTheSameString", 1), "Same", {S("plain-text")})));
    EXPECT_TRUE(same);
}

TEST_F(WWWCallTest, MultipartBodyGolden)
{
    const std::string crlf = "\r\n";
    const std::string empty = Call("MultipartBody", {Strings({})});
    // The body here is 16 bytes with the 8-character boundary "B0UNDARY". A real boundary has 40
    // characters, so 16 + 40 - 8 = 48.
    EXPECT_EQ(48u, empty.find('|') + 40 - 8); // 48 bytes with a 40-byte boundary
    EXPECT_EQ(crlf + "--B0UNDARY--" + crlf + "|multipart/form-data; boundary=\"B0UNDARY\"", empty);
    // The literal is split before the "e" because the compiler would otherwise take that letter as
    // another digit of the hex escape.
    const std::string body = Call("MultipartBody", {Strings({"plain", "1",
                                                             "Gr\xc3\xb6\xc3\x9f"
                                                             "e",
                                                             "2"})});
    // Latin-1 read of the body: the value bytes are UTF-8.
    const std::string expected = crlf + "--B0UNDARY" + crlf + "Content-Type: text/plain; charset=\"utf-8\"" + crlf +
                                 "Content-Disposition: form-data; name=\"plain\"" + crlf + crlf + "1" + crlf +
                                 "--B0UNDARY" + crlf + "Content-Type: text/plain; charset=\"utf-8\"" + crlf +
                                 "Content-Disposition: form-data; name=\"=?utf-8?Q?Gr=C3=B6=C3=9Fe?=\"" + crlf + crlf +
                                 "2" + crlf + "--B0UNDARY--" + crlf + "|multipart/form-data; boundary=\"B0UNDARY\"";
    // A plain ASCII field name is written as it is, while one with other characters becomes a
    // quoted-printable encoded word. Only the closing boundary ends in two dashes.
    EXPECT_EQ(expected, body);
}

TEST_F(WWWCallTest, BoundariesAreFortyLettersOrDigitsAndDiffer)
{
    const std::string first = Call("Boundary", {});
    const std::string second = Call("Boundary", {});
    ASSERT_EQ(40u, first.size());
    // The cast matters because isalnum is undefined for negative values, which a plain char may
    // hold.
    for (char c : first)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << first;
    EXPECT_NE(first, second);
}

TEST_F(WWWCallTest, HeaderParsingGolden)
{
    // Names come out in upper case and a repeated name keeps its last value. A bare newline ends a
    // line too. A line is split at its first colon followed by a space, so "Server:x" and the
    // status line are dropped while "b: c" survives as a value.
    EXPECT_EQ(
        "CONTENT-TYPE=y;X-A=b: c;",
        Call("ParseHeaders", {S("HTTP/1.1 200 OK\r\ncontent-type: x\r\nContent-Type: y\nServer:x\r\nx-a: b: c\r\n")}));
    // InvokeFixture hands the managed exception back for inspection, whereas CallFixture would
    // fail the test.
    const FixtureOutcome outcome =
        InvokeFixture(ScriptMethod("Behaviours", "WebCalls", "ParseHeaders", 1), "ParseHeaders", {nullptr});
    EXPECT_EQ("System.ArgumentException", outcome.ExceptionClass());
}

} // namespace
} // namespace MirelTest
