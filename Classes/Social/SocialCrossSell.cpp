/*
 * Tells the game whether there are new products or news to show, and opens the web pages about
 * them. Seeding copies bundled files into the documents folder; a check then takes the saved
 * values when offline, or starts a download whose callback compares the answer with what was
 * stored. The result stays in the Module's counts and flags, which the SL_ functions hand out,
 * until an Acknowledge method saves the new state and clears them. Marker files record which of
 * these steps have happened and change how the next answer is compared.
 */
#include "Classes/Social/SocialFiles.h"
#include "Classes/Social/SocialHttp.h"
#include "Classes/Social/SocialLibImpl.h"
#include "Classes/WebViewController.h"
#include "PlatformDependent/iPhonePlayer/PhoneSystemServices.h"
#include "Runtime/Utilities/LogAssert.h"

#include <expat.h>

#include <cstring>
#include <filesystem>

namespace Mirel
{

namespace Social
{

namespace
{

// Downloads from the news host larger than this are refused.
constexpr size_t kMaxNewsBytes = size_t(1) << 20;
// The main screen in points, and the web view's toolbar.
constexpr float kScreenWidth = 320.0f;
constexpr float kScreenHeight = 480.0f;
constexpr float kToolbarHeight = 49.0f;

// The product list and the cache index use the same name in the resources folder and in their
// place under the documents folder.
const char kProductListFile[] = "CrossSellCache.xml";
const char kCacheFolder[] = "CrossSellCache";
const char kCacheIndexFile[] = "cacheInfo.plist";
const char kLastCountFile[] = "LastCrossSellCount";
const char kLastMajorFile[] = "LastMajorNewsNumber";
const char kLastMinorFile[] = "LastMinorNewsNumber";
const char kMajorFlagFile[] = "LastMajorNewsFlag";
const char kMinorFlagFile[] = "LastMinorNewsFlag";
// Markers count by their presence alone; the text inside is not read back here.
const char kInstalledMarker[] = "CrossSellCache/Installed";
const char kActiveMarker[] = "CrossSellCache/Active";
const char kNewsActiveMarker[] = "CrossSellCache/NewsActive";

// Collects the title and version of each product element. Text outside a product is dropped at its
// end tag, because current is null there.
struct ProductParser
{
    std::vector<TSLProduct> products;
    // Points into products, so it is taken again after each emplace_back, which may move the
    // elements.
    TSLProduct* current = nullptr;
    std::string text;
    bool collecting = false;

    // The handlers are static because expat calls plain functions; the parser comes back through
    // the user pointer.
    static void Start(void* user, const XML_Char* name, const XML_Char**)
    {
        ProductParser& parser = *static_cast<ProductParser*>(user);
        if (std::strcmp(name, "product") == 0)
        {
            parser.products.emplace_back();
            parser.current = &parser.products.back();
        }
        else if (std::strcmp(name, "title") == 0 || std::strcmp(name, "version") == 0)
        {
            parser.text.clear();
            parser.collecting = true;
        }
    }
    static void End(void* user, const XML_Char* name)
    {
        ProductParser& parser = *static_cast<ProductParser*>(user);
        if (std::strcmp(name, "product") == 0)
            parser.current = nullptr;
        else if (std::strcmp(name, "title") == 0 && parser.current)
            parser.current->pTitle = parser.text;
        else if (std::strcmp(name, "version") == 0 && parser.current)
            parser.current->pVersion = parser.text;
        // Any end tag stops the collecting, not just the one that started it:
        // "<title>A<b>x</b>B</title>" gives the title "Ax".
        parser.collecting = false;
    }
    static void Characters(void* user, const XML_Char* text, int length)
    {
        ProductParser& parser = *static_cast<ProductParser*>(user);
        // Expat may deliver one text in several pieces, hence the append. The limit is tested
        // before appending, so the last piece may carry the text past 4096 bytes.
        if (parser.collecting && parser.text.size() < 4096)
            parser.text.append(text, size_t(length));
    }
};

// Lists the keys of the "accesses" dict in a property list. For
// "<key>accesses</key><dict><key>a.png</key><real>1</real></dict>" inside the top dict, keys ends
// up holding just "a.png".
struct IndexParser
{
    // Elements open: plist 1, its dict 2, a key or the accesses dict 3,
    // the accesses' keys 4.
    int depth = 0;
    std::string text;
    // The top dict's key whose value has not ended yet; empty between a value and the next key.
    std::string lastTopKey;
    bool inAccesses = false;
    std::vector<std::string> keys;

    static void Start(void* user, const XML_Char* name, const XML_Char**)
    {
        IndexParser& parser = *static_cast<IndexParser*>(user);
        ++parser.depth;
        // Each start tag empties the text, so a key's end tag sees that key's characters and not
        // the white space before it.
        parser.text.clear();
        if (parser.depth == 3 && std::strcmp(name, "dict") == 0 && parser.lastTopKey == "accesses")
            parser.inAccesses = true;
    }
    static void End(void* user, const XML_Char* name)
    {
        IndexParser& parser = *static_cast<IndexParser*>(user);
        if (parser.depth == 3 && std::strcmp(name, "key") == 0)
            parser.lastTopKey = parser.text;
        else if (parser.depth == 3)
        {
            // A value of the top dict has ended. Forgetting its key here keeps a later dict from
            // being taken for the accesses.
            parser.lastTopKey.clear();
            parser.inAccesses = false;
        }
        else if (parser.depth == 4 && parser.inAccesses && std::strcmp(name, "key") == 0)
            parser.keys.push_back(parser.text);
        // Lowered after the tests, so an element's end tag is judged at the same depth as its
        // start tag.
        --parser.depth;
    }
    static void Characters(void* user, const XML_Char* text, int length)
    {
        IndexParser& parser = *static_cast<IndexParser*>(user);
        if (parser.text.size() < 4096)
            parser.text.append(text, size_t(length));
    }
};

// Runs expat over the whole text in one call. Parser must supply the three static handlers; if
// expat cannot be created, it stays as it was and the result is empty.
template <class Parser>
void Parse(Parser& parser, const std::string& xml)
{
    XML_Parser expat = XML_ParserCreate("UTF-8");
    if (expat == nullptr)
        return;
    XML_SetUserData(expat, &parser);
    XML_SetElementHandler(expat, &Parser::Start, &Parser::End);
    XML_SetCharacterDataHandler(expat, &Parser::Characters);
    // A parse error ends the parse; what was read stays.
    XML_Parse(expat, xml.data(), int(xml.size()), 1);
    XML_ParserFree(expat);
}

// A missing file and one above kMaxNewsBytes both read as empty text, which the parsers turn into
// an empty list.
std::string ReadText(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, kMaxNewsBytes))
        return "";
    return std::string(bytes.begin(), bytes.end());
}

bool WriteYes(const std::string& path)
{
    return WriteFileAtomically(path, "YES", 3);
}

// A bundled file name: one plain path component.
bool IsPlainFileName(const std::string& name)
{
    // A slash or a dot name could lead out of the cache folder, and a NUL would end the path early
    // in the system call.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The leading decimal digits of four bytes, as atoi reads them.
int NewsNumber(const uint8_t* bytes)
{
    // At most four digits are read, so the value cannot pass 9999. "12a4" gives 12, and a text
    // that does not start with a digit gives 0.
    int value = 0;
    for (int i = 0; i < 4 && bytes[i] >= '0' && bytes[i] <= '9'; ++i)
        value = value * 10 + (bytes[i] - '0');
    return value;
}

} // namespace

std::vector<TSLProduct> ParseProductList(const std::string& xml)
{
    ProductParser parser;
    Parse(parser, xml);
    return parser.products;
}

std::vector<std::string> ParseCacheIndexAccesses(const std::string& plist)
{
    IndexParser parser;
    Parse(parser, plist);
    return parser.keys;
}

// Fills the cache folder from the bundled files once; the Installed marker makes later calls
// return at once.
void Module::SeedCrossSellCache()
{
    if (FileExists(DocumentsFile(kInstalledMarker)))
        return;
    const std::string resources = config.resourcesFolder;
    const std::vector<std::string> keys = ParseCacheIndexAccesses(ReadText(resources + "/" + kCacheIndexFile));
    std::error_code error;
    const std::string cache = DocumentsFile(kCacheFolder);
    std::filesystem::create_directories(cache, error);
    // The error_code overloads report a failed copy without throwing, so one missing file does not
    // stop the rest of the seeding.
    for (const std::string& key : keys)
        if (IsPlainFileName(key))
            std::filesystem::copy_file(resources + "/" + key, cache + "/" + key,
                                       std::filesystem::copy_options::overwrite_existing, error);
    std::filesystem::copy_file(resources + "/" + kCacheIndexFile, cache + "/" + kCacheIndexFile,
                               std::filesystem::copy_options::overwrite_existing, error);
    const std::string list = ReadText(resources + "/" + kProductListFile);
    WriteFileAtomically(DocumentsFile(kProductListFile), list.data(), list.size());
    // An offline check reports this count until a download or an acknowledgement replaces it.
    WriteArchivedNumber(DocumentsFile(kLastCountFile), int64_t(ParseProductList(list).size()));
    WriteArchivedNumber(DocumentsFile(kLastMajorFile), 0);
    WriteArchivedNumber(DocumentsFile(kLastMinorFile), 0);
    // Written last: if the seeding is cut short before this, the next call does it again, and
    // overwrite_existing lets it replace the files already copied.
    WriteYes(DocumentsFile(kInstalledMarker));
}

// Finishes at once with the saved count when there is no connection or no news host; otherwise the
// answer arrives later in ProductListDownloaded.
void Module::StartCrossSellCheck()
{
    if (!IsConnectedToWeb() || config.newsRoot.empty())
    {
        newCrossSellCount = int(ReadArchivedNumber(DocumentsFile(kLastCountFile)));
        grabbingCrossSell = 0;
        crossSellDone = 1;
        return;
    }
    // Tested after the offline case, so an offline call rereads the saved count even when a check
    // has already finished.
    if (crossSellDone)
        return;
    grabbingCrossSell = 1;
    // The callback holds a weak pointer instead of the module, so an answer that comes after it
    // has expired is dropped and not handed to whatever GetModule then returns.
    std::weak_ptr<bool> moduleAlive = alive;
    StartSocialDownload(productListUrl, kMaxNewsBytes,
                        [moduleAlive](const std::vector<uint8_t>& data, int status)
                        {
                            if (!moduleAlive.expired() && GetModule())
                                GetModule()->ProductListDownloaded(data, status);
                        });
}

void Module::ProductListDownloaded(const std::vector<uint8_t>& data, int status)
{
    // A failed download leaves the count and the stored list alone, but still ends the check so
    // that nobody waits for it.
    if (status < 0)
    {
        grabbingCrossSell = 0;
        crossSellDone = 1;
        return;
    }
    const std::string& ownName = config.displayName;
    const std::vector<TSLProduct> newList = ParseProductList(std::string(data.begin(), data.end()));
    const std::string reference = DocumentsFile(kProductListFile);
    // The stored list is a fair base for comparison if it was not put there by the seeding, or if
    // the player has acknowledged since. A seeded list that was never acknowledged is ignored, and
    // every other product in the download counts as new.
    const bool takeOld = FileExists(reference) &&
                         (!FileExists(DocumentsFile(kInstalledMarker)) || FileExists(DocumentsFile(kActiveMarker)));
    if (!takeOld)
    {
        int count = 0;
        for (const TSLProduct& product : newList)
            if (product.pTitle != ownName)
                ++count;
        newCrossSellCount = count;
    }
    else
    {
        const std::vector<TSLProduct> oldList = ParseProductList(ReadText(reference));
        // Products are matched by title. With A 1.0 and B 1.0 stored, a download of A 1.1, B 1.0
        // and C 1.0 gives one updated and one added, so the count is 2. Products that have gone
        // from the list do not count.
        int added = 0, updated = 0;
        for (const TSLProduct& product : newList)
        {
            const TSLProduct* old = nullptr;
            for (const TSLProduct& candidate : oldList)
                if (candidate.pTitle == product.pTitle)
                {
                    old = &candidate;
                    break;
                }
            // Versions are compared as text, so any difference is an update, a lower number
            // included. The game's own title is left out as an addition, but a changed version of
            // it does count.
            if (old && old->pVersion != product.pVersion)
                ++updated;
            else if (!old && product.pTitle != ownName)
                ++added;
        }
        newCrossSellCount = added + updated;
    }
    WriteArchivedNumber(DocumentsFile(kLastCountFile), newCrossSellCount);
    // Kept in memory until AcknowledgeCrossSell stores it. If the game ends before that, the next
    // run compares with the old list and finds the same products again.
    pendingProductList = data;
    grabbingCrossSell = 0;
    crossSellDone = 1;
}

void Module::AcknowledgeCrossSell()
{
    // Without a download since the last acknowledgement there is no list to store, and just the
    // count is cleared.
    if (pendingProductList)
    {
        WriteFileAtomically(DocumentsFile(kProductListFile), pendingProductList->data(), pendingProductList->size());
        pendingProductList.reset();
    }
    newCrossSellCount = 0;
    WriteArchivedNumber(DocumentsFile(kLastCountFile), 0);
    std::error_code error;
    // The Active marker lies in this folder, and writing a file does not create the folder for it.
    std::filesystem::create_directories(DocumentsFile(kCacheFolder), error);
    WriteYes(DocumentsFile(kActiveMarker));
}

void Module::StartNewsCheck()
{
    // Loaded before anything else, because NewsTriggerDownloaded compares the downloaded numbers
    // with these.
    lastMajorNews = int(ReadArchivedNumber(DocumentsFile(kLastMajorFile)));
    lastMinorNews = int(ReadArchivedNumber(DocumentsFile(kLastMinorFile)));
    if (!IsConnectedToWeb() || config.newsRoot.empty())
    {
        haveMajorNews = ReadArchivedNumber(DocumentsFile(kMajorFlagFile)) != 0 ? 1 : 0;
        haveMinorNews = ReadArchivedNumber(DocumentsFile(kMinorFlagFile)) != 0 ? 1 : 0;
        grabbingNews = 0;
        newsDone = 1;
        return;
    }
    if (newsDone)
        return;
    grabbingNews = 1;
    std::weak_ptr<bool> moduleAlive = alive;
    StartSocialDownload(newsTriggerUrl, kMaxNewsBytes,
                        [moduleAlive](const std::vector<uint8_t>& data, int status)
                        {
                            if (!moduleAlive.expired() && GetModule())
                                GetModule()->NewsTriggerDownloaded(data, status);
                        });
}

// Sets the flag of each kind of news whose number has gone up. The check counts as done even when
// the download failed.
void Module::NewsTriggerDownloaded(const std::vector<uint8_t>& data, int status)
{
    grabbingNews = 0;
    newsDone = 1;
    // A failed download, or a text too short to hold both numbers, changes
    // nothing.
    if (status < 0 || data.size() < 9)
        return;
    // The text is two four-byte numbers with one byte between them that is not looked at: "0012
    // 0003" gives major 12 and minor 3, which needs the nine bytes tested above.
    const int major = NewsNumber(data.data());
    const int minor = NewsNumber(data.data() + 5);
    // After seeding, and until news is first acknowledged, both flags are raised whatever the
    // numbers are.
    const bool forced = FileExists(DocumentsFile(kInstalledMarker)) && !FileExists(DocumentsFile(kNewsActiveMarker));
    if (forced || major > lastMajorNews)
    {
        haveMajorNews = 1;
        // Changed in memory alone. AcknowledgeNews writes it to the file, so news that was not
        // acknowledged is found again in the next run.
        lastMajorNews = major;
    }
    if (forced || minor > lastMinorNews)
    {
        haveMinorNews = 1;
        lastMinorNews = minor;
    }
}

void Module::AcknowledgeNews()
{
    WriteArchivedNumber(DocumentsFile(kLastMajorFile), lastMajorNews);
    WriteArchivedNumber(DocumentsFile(kLastMinorFile), lastMinorNews);
    haveMajorNews = haveMinorNews = 0;
    WriteArchivedNumber(DocumentsFile(kMajorFlagFile), 0);
    WriteArchivedNumber(DocumentsFile(kMinorFlagFile), 0);
    std::error_code error;
    std::filesystem::create_directories(DocumentsFile(kCacheFolder), error);
    WriteYes(DocumentsFile(kNewsActiveMarker));
}

// Opens url in a web view above a toolbar. The page argument is the name to look for in the cache
// index when there is no connection.
void Module::LaunchWebView(const std::string& url, const std::string& page)
{
    if (webUiOpen)
        CloseWebView();
    std::error_code error;
    std::filesystem::create_directories(DocumentsFile(kCacheFolder), error);
    // The page takes the top 431 points (480 - 49) and the toolbar the 49 below it, starting at y
    // = 431.
    const WebViewFrame webFrame = {0.0f, 0.0f, kScreenWidth, kScreenHeight - kToolbarHeight};
    const WebViewFrame toolbar = {0.0f, kScreenHeight - kToolbarHeight, kScreenWidth, kToolbarHeight};
    // CloseWebView recognises the view by this button title, so the two texts must stay the same.
    WebViewController& view = OpenWebView(webFrame, toolbar, "Back to Vexil");
    webUiOpen = 1;
    if (config.newsRoot.empty())
    {
        view.Load("about:blank");
        view.DidFailLoadWithError("no news host");
        return;
    }
    view.Load(url);
    if (!IsConnectedToWeb())
    {
        // Offline the page comes from the cache, or not at all.
        const std::vector<std::string> cached =
            ParseCacheIndexAccesses(ReadText(DocumentsFile(kCacheFolder) + "/" + kCacheIndexFile));
        bool found = false;
        for (const std::string& name : cached)
            found = found || name == page;
        // The name must be listed in the index and hold no slash before it is joined to the cache
        // folder's path.
        const std::string kept =
            found && page.find('/') == std::string::npos ? ReadText(DocumentsFile(kCacheFolder) + "/" + page) : "";
        if (!found)
            view.DidFailLoadWithError("The page is not available offline.");
        else if (!kept.empty())
            view.LoadHTMLString(kept, url);
    }
}

void Module::CloseWebView()
{
    if (!webUiOpen)
        return;
    webUiOpen = 0;
    // Only the view this module opened (the player may have opened another
    // since).
    WebViewController* view = GetOpenWebView();
    if (view && view->GetCloseButtonTitle() == "Back to Vexil")
        CloseOpenWebView();
}

} // namespace Social

using namespace Social;

// Without a module this and the other queries for counts, flags and progress return 0.
int SL_GetNewCrossSellCount()
{
    return GetModule() ? GetModule()->newCrossSellCount : 0;
}

int SL_GrabbingCrossSellData()
{
    return GetModule() && GetModule()->grabbingCrossSell ? 1 : 0;
}

// Answers yes without asking for a module; SL_LaunchCrossSell itself does nothing when there is
// none.
int SL_CanLaunchCrossSell()
{
    return 1;
}

void SL_AcknowledgeCrossSell()
{
    if (Module* module = GetModule())
        module->AcknowledgeCrossSell();
}

void SL_LaunchCrossSell()
{
    // The second argument is this page's name in the cache index, not something added to the
    // address here.
    if (Module* module = GetModule())
        module->LaunchWebView(module->moreGamesPage, "?source=vexil");
}

int SL_HaveMajorNews()
{
    return GetModule() && GetModule()->haveMajorNews ? 1 : 0;
}

int SL_HaveMinorNews()
{
    return GetModule() && GetModule()->haveMinorNews ? 1 : 0;
}

int SL_GrabbingNews()
{
    return GetModule() && GetModule()->grabbingNews ? 1 : 0;
}

int SL_CanLaunchNews()
{
    return 1;
}

void SL_AcknowledgeNews()
{
    if (Module* module = GetModule())
        module->AcknowledgeNews();
}

void SL_LaunchNews()
{
    if (Module* module = GetModule())
        module->LaunchWebView(module->newsPage, "vexil_iphone_news.html");
}

} // namespace Mirel
