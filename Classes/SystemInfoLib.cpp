/*
 * Answers the scripts' questions about the device, the build, the network and the last screenshot.
 * Several answers are worked out on first use and kept in one State inside the shell state, which
 * therefore has to exist before the first call; strings leave as copies made by CopyOut. A
 * screenshot takes several calls: a request sets a flag, the capture runs while the flag is 1, and
 * a separate call clears it. Registration enters the functions by name in the start-up registry,
 * and the wrappers at the end lead the header's functions into the nested namespace.
 */
#include "Classes/SystemInfoLib.h"

#include "Classes/DeviceSettings.h"
#include "Classes/PlatformGLView.h"
#include "Classes/ShellState.h"
#include "Platform/os/OSDigest.h"
#include "PlatformDependent/iPhonePlayer/PhoneSystemServices.h"
#include "PlatformDependent/iPhonePlayer/URLOpener.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Graphics/JPEGImageEncoding.h"
#include "Runtime/Misc/StartupRegistry.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

namespace Mirel
{

namespace SystemInfoLib
{

State& Info()
{
    return gShellState->systemInfo;
}

// Slots of machines without a name are null, since aggregate initialisation zeroes the rest; the
// lookup skips them.
struct DeviceEntry
{
    int code;
    const char* machines[3];
};

// The codes index kHardwareTypeNames, so the two tables have to change together: "iPhone3,1" gives
// 8, and entry 8 there is "IPHONE_4".
const DeviceEntry kDevices[] = {
    {0, {"iPod1,1"}},
    {1, {"iPod2,1"}},
    {2, {"iPod3,1"}},
    {3, {"iPod4,1"}},
    {4, {"i386"}},
    {5, {"iPhone1,1"}},
    {6, {"iPhone1,2"}},
    {7, {"iPhone2,1"}},
    {8, {"iPhone3,1"}},
    {9, {"iPad1,1", "iPad1,2"}},
    {10, {"iPad2,1", "iPad2,2", "iPad2,3"}},
};

// The order is fixed by the device codes. The last three names, 11 to 13, have no machine in
// kDevices, and the lookup by machine name does not return them.
const char* const kHardwareTypeNames[] = {
    "IPOD_1ST",   "IPOD_2ND", "IPOD_3RD", "IPOD_4TH", "IPHONE_SIMULATOR", "IPHONE_1ST", "IPHONE_3G",
    "IPHONE_3GS", "IPHONE_4", "IPAD_1ST", "IPAD_2ND", "ANDROID",          "PC",         "MAC",
};

const char kScreenshotFileName[] = "LastScreenGrab.jpg";
const char kHardwareIDFileName[] = "HardwareID";
constexpr double kReachabilityCheckSeconds = 15.0;
constexpr int kScreenshotQuality = 70;

// Kept outside State, so ResetSystemInfoModule leaves an installed clock or probe in place;
// setting empty functions removes them.
SystemInfoSources s_Sources;

// A fresh C copy for the scripts, freed by the runtime; null stays null.
char* CopyOut(const std::string& text)
{
    // The extra byte takes the terminator. Empty text thus becomes an allocated empty string, not
    // null.
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

double Now()
{
    if (s_Sources.now)
        return s_Sources.now();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The settings decide: reachable, unreachable, or (auto) the host's network
// interfaces. Without a settings file the player is offline.
int ProbeReachability()
{
    // An installed probe comes before the settings, and any answer of it other than 1 counts as
    // unreachable.
    if (s_Sources.probeReachability)
        return s_Sources.probeReachability() == 1 ? 1 : 0;
    const DeviceSettings& settings = GetDeviceSettings();
    if (settings.GetPath().empty())
        return 0;
    const std::string mode = settings.Get("reachability");
    if (mode == "reachable")
        return 1;
    if (mode == "unreachable")
        return 0;
    // Any other mode, an empty one included, asks the host; its nonzero answers are folded into 1.
    return GetInternetReachability() != 0 ? 1 : 0;
}

// The machine of the settings. A desktop's own machine name ("x86_64")
// names no phone, and would make it the smallest device of the table: without
// a setting the player is the phone the game was made for.
const char kDefaultMachine[] = "iPhone3,1";

std::string MachineName()
{
    const std::string configured = GetDeviceSettings().Get("machine");
    return configured.empty() ? std::string(kDefaultMachine) : configured;
}

// The user's data folder: the one that holds the Documents folder.
std::string DataFolder()
{
    // "x/data/Documents" gives "x/data". An empty result means that there is no such folder, and
    // callers test for it before building a path.
    const std::string documents = GetDocumentsPath();
    if (documents.empty())
        return std::string();
    return std::filesystem::path(documents).parent_path().string();
}

// Accepts exactly the form that NewHardwareID makes. Upper-case digits are refused too, so a file
// that holds them gets a new identifier.
bool IsHardwareID(const std::string& text)
{
    if (text.size() != 40)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Five draws give eight digits each, the lowest four bits first: 0x1234abcd is written as
// "dcba4321".
std::string NewHardwareID()
{
    std::random_device device;
    static const char kDigits[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 40; i += 8)
    {
        unsigned value = device();
        for (int j = 0; j < 8; ++j, value >>= 4)
            id += kDigits[value & 15];
    }
    return id;
}

// Writes the identifier whole (a new file renamed over the old), readable by
// the owner only. False when it could not be kept.
bool KeepHardwareID(const std::string& path, const std::string& id)
{
    std::error_code error;
    // The error is not looked at here: without the folder the fopen below fails, and the function
    // returns false.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    const std::string temporary = path + ".new";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return false;
    // The mode is narrowed before the identifier is written, so the digits do not go into a file
    // that still has the default mode.
    chmod(temporary.c_str(), S_IRUSR | S_IWUSR);
    const bool written = std::fwrite(id.data(), 1, id.size(), file) == id.size() && std::fputc('\n', file) != EOF;
    // Closing flushes the buffer, so a full disk may show only here. It is a statement of its own
    // so that the file is closed even after a failed write.
    const bool closed = std::fclose(file) == 0;
    // Until the rename succeeds the old file is untouched; on failure only the temporary one is
    // removed.
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// Looks in the state, then in the file, and makes a new identifier last. The result enters the
// state even when it could not be saved, so that every later call gets the same one until the
// module is reset.
const std::string& HardwareID()
{
    State& state = Info();
    if (state.haveHardwareID)
        return state.hardwareID;
    const std::string path = SystemInfoHardwareIDPath();
    std::string id;
    if (!path.empty())
    {
        // A line of 40 digits: anything else there (a FIFO, a device, a long
        // file) is not waited on or read whole, and a new identifier takes
        // its place.
        std::string text, reason;
        // Without a newline find gives npos and substr takes the whole text, so a bare line of 40
        // digits is accepted as well.
        if (ReadRegularFile(path, 256, text, reason) == kReadRegularFileDone)
            id = text.substr(0, text.find('\n'));
    }
    if (!IsHardwareID(id))
    {
        id = NewHardwareID();
        if (path.empty() || !KeepHardwareID(path, id))
            ErrorString("The hardware identifier cannot be kept in '" + path + "': this run uses one of its own");
    }
    state.hardwareID = id;
    state.haveHardwareID = true;
    return state.hardwareID;
}

// A negative code means not worked out yet. The lookup returns 0 or more, so it runs once, and a
// machine setting changed later has no effect until the module is reset.
int DeviceCode()
{
    if (Info().deviceCode < 0)
        Info().deviceCode = SystemInfoDeviceCodeOfMachine(MachineName());
    return Info().deviceCode;
}

// The path is put together once and kept until SI_SetScreenshotPath or a reset drops it, so the
// returned reference must not be held across either. No folder set means Documents.
const std::string& ScreenshotFile()
{
    State& state = Info();
    if (!state.screenshotFile)
    {
        const std::string folder = state.screenshotFolder ? *state.screenshotFolder : GetDocumentsPath();
        state.screenshotFile = std::make_unique<std::string>(folder + "/" + kScreenshotFileName);
    }
    return *state.screenshotFile;
}

// Whether a folder lies inside one of the application's own folders (its
// data folder with Documents, its caches).
bool IsApplicationFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Links and ".." are resolved here and for each root below, so a path that climbs out of a
    // folder is judged by where it ends. The weak form also takes a path whose last parts do not
    // exist yet.
    const fs::path wanted = fs::weakly_canonical(fs::absolute(folder, error), error);
    if (error || wanted.empty())
        return false;
    for (const std::string& root : {DataFolder(), GetCachesPath()})
    {
        if (root.empty())
            continue;
        const fs::path base = fs::weakly_canonical(fs::absolute(root, error), error);
        if (error)
            continue;
        // Compared part by part, not as text: the root "/a/data" holds "/a/data/shots" but not
        // "/a/database". The root itself passes as well.
        auto mismatch = std::mismatch(base.begin(), base.end(), wanted.begin(), wanted.end());
        if (mismatch.first == base.end())
            return true;
    }
    return false;
}

// Written whole: a new file renamed over the old one.
bool WriteJPEG(const std::string& path, const unsigned char* rgb, int width, int height)
{
    std::vector<uint8_t> bytes;
    // The picture is encoded in memory first, so a failed encoding leaves the earlier file as it
    // was.
    if (!EncodeJPEG(rgb, width, height, kScreenshotQuality, bytes))
        return false;
    const std::string temporary = path + ".new";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// ---- the entry points ----

char* SI_GetAppName()
{
    if (!Info().haveAppName)
    {
        const std::string configured = GetDeviceSettings().Get("app_name");
        Info().appName = configured.empty() ? std::string("Vexil") : configured;
        Info().haveAppName = true;
    }
    return CopyOut(Info().appName);
}

char* SI_GetAppVersion()
{
    // A flag tells whether the setting was read, since an empty version is a valid answer and
    // would otherwise be looked up again on each call.
    if (!Info().haveAppVersion)
    {
        Info().appVersion = GetDeviceSettings().Get("app_version");
        Info().haveAppVersion = true;
    }
    return CopyOut(Info().appVersion);
}

int SI_GetPlatform()
{
    return DeviceCode();
}

char* SI_GetHardwareTypeString()
{
    return CopyOut(SystemInfoHardwareTypeName(DeviceCode()));
}

int SI_DeviceIsMultitasking()
{
    // A desktop system always runs other programs beside the game.
    if (Info().multitasking < 0)
        Info().multitasking = 1;
    return Info().multitasking;
}

char* SI_GetHardwareID()
{
    return CopyOut(HardwareID());
}

char* SI_GetHardwareIDSHA1HashDigest()
{
    if (!Info().haveHardwareIDDigest)
    {
        // The digest is taken over the 40 digits as text, without the newline that the file adds.
        Info().hardwareIDDigest = SHA1HexLower(HardwareID());
        Info().haveHardwareIDDigest = true;
    }
    return CopyOut(Info().hardwareIDDigest);
}

// Serves the last answer for fifteen seconds, so that frequent calls do not probe each time. After
// a probe at second 100, a call at 114 gets the kept answer and one at 115 probes again. The time
// stored is the one taken before the probe.
int SI_IsConnectedToWeb()
{
    const double now = Now();
    if (now - Info().lastReachabilityTime < kReachabilityCheckSeconds)
        return Info().reachable;
    Info().reachable = ProbeReachability();
    Info().lastReachabilityTime = now;
    return Info().reachable;
}

// Only a useTest of exactly 1 picks the test key; any other value picks the live one.
char* HostRoot(const char* live, const char* test, int useTest)
{
    return CopyOut(GetDeviceSettings().Get(useTest == 1 ? test : live));
}

char* SI_GetLeaderboardHostRoot(int test)
{
    return HostRoot("leaderboard_host_root", "leaderboard_test_host_root", test);
}

char* SI_GetAsynchHostRoot(int test)
{
    return HostRoot("async_host_root", "async_test_host_root", test);
}

char* SI_GetPNSHostRoot(int test)
{
    return HostRoot("pns_host_root", "pns_test_host_root", test);
}

char* SI_GetBuildDate()
{
    // The date on which this source file was compiled, not the one on which the program was
    // linked; the same holds for the time below.
    return CopyOut(__DATE__);
}

char* SI_GetBuildTime()
{
    return CopyOut(__TIME__);
}

// A null folder goes back to Documents. A refused folder leaves the earlier choice in force. An
// accepted one is copied, and the built path is dropped so that ScreenshotFile puts it together
// anew.
void SI_SetScreenshotPath(const char* folder)
{
    State& state = Info();
    if (folder != nullptr && !IsApplicationFolder(folder))
    {
        ErrorString(std::string("Screenshot folder '") + folder +
                    "' refused: screenshots stay in the application's own folders");
        return;
    }
    state.screenshotFolder.reset(folder ? new std::string(folder) : nullptr);
    state.screenshotFile.reset();
}

// Copies the bound framebuffer into an upright RGB picture and writes it over the last one. The
// request flag stays set: the caller clears it with SI_ClearScreenshotRequest, or the next call
// captures again.
void SI_GetScreenshot()
{
    if (Info().screenshotRequested != 1)
        return;
    GLint width = 0, height = 0;
    // The query belongs to an extension and may be absent. The size then stays 0 and the
    // viewport's width and height, its third and fourth values, are used instead.
    if (gGL.glGetRenderbufferParameterivOES)
    {
        gGL.glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &width);
        gGL.glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &height);
    }
    if (width <= 0 || height <= 0)
    {
        GLint viewport[4] = {};
        gGL.glGetIntegerv(GL_VIEWPORT, viewport);
        width = viewport[2];
        height = viewport[3];
    }
    if (width <= 0 || height <= 0)
        return;
    // Four bytes a pixel keep each row a multiple of GL's default pack alignment of 4, so the row
    // is read without padding.
    std::vector<unsigned char> row(size_t(width) * 4);
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    for (GLint y = 0; y < height; ++y)
    {
        // GL counts rows from the bottom, the picture from the top: at a height of 480, output row
        // 0 is GL row 479.
        gGL.glReadPixels(0, height - 1 - y, width, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
        unsigned char* out = rgb.data() + size_t(y) * size_t(width) * 3;
        for (GLint x = 0; x < width; ++x)
        {
            out[x * 3 + 0] = row[size_t(x) * 4 + 0];
            out[x * 3 + 1] = row[size_t(x) * 4 + 1];
            out[x * 3 + 2] = row[size_t(x) * 4 + 2];
        }
    }
    WriteJPEG(ScreenshotFile(), rgb.data(), width, height);
}

// A missing file, a folder of that name or a failed query all give 0.
int SI_HaveLastScreenshot()
{
    std::error_code error;
    return std::filesystem::is_regular_file(ScreenshotFile(), error) ? 1 : 0;
}

char* SI_GetLastScreenshotFilename()
{
    return CopyOut(ScreenshotFile());
}

// The photo album stands in as a folder: the settings' "album_folder", else
// "Album" beside Documents. Each screenshot put there is a numbered copy.
void SI_PutLastScreenshotInAlbum()
{
    if (SI_HaveLastScreenshot() != 1)
        return;
    const std::string configured = GetDeviceSettings().Get("album_folder");
    const std::string data = DataFolder();
    if (configured.empty() && data.empty())
        return;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path album = configured.empty() ? fs::path(data) / "Album" : fs::path(configured);
    // A failure is not read here: the copy below then fails too, and that error is reported.
    fs::create_directories(album, error);
    fs::path target;
    // The counter belongs to the state and starts over with it, so names already in the album are
    // passed over: from 0, with Screenshot-1.jpg and Screenshot-2.jpg there, the copy becomes
    // Screenshot-3.jpg. When the test itself fails, exists gives false and the loop ends.
    do
        target = album / ("Screenshot-" + std::to_string(++Info().albumCount) + ".jpg");
    while (fs::exists(target, error));
    fs::copy_file(ScreenshotFile(), target, error);
    if (error)
        ErrorString("The screenshot cannot be put in the album: " + error.message());
}

void SI_RemoveLastScreenshot()
{
    // Removing a file that is not there is no error, and other failures are not reported.
    std::error_code error;
    std::filesystem::remove(ScreenshotFile(), error);
}

void SI_RequestScreenshot()
{
    Info().screenshotRequested = 1;
}

int SI_ScreenshotRequested()
{
    return Info().screenshotRequested;
}

void SI_ClearScreenshotRequest()
{
    Info().screenshotRequested = 0;
}

char* SI_GetOpenURLReq()
{
    // Null means no request; a request with an empty address gives an empty string.
    return Info().openUrlRequest ? CopyOut(*Info().openUrlRequest) : nullptr;
}

int SI_HaveOpenURLReq()
{
    return Info().openUrlRequest ? 1 : 0;
}

void SI_AcknowledgeOpenURLReq()
{
    Info().openUrlRequest.reset();
}

void SetOpenURLRequest(const std::string& url)
{
    Info().openUrlRequest.reset(new std::string(url));
}

// The main screen's width in points: the shell's screen, which is known
// before the engine starts (the launch handler asks before the player's
// start-up) and does not turn with the interface.
int SI_AppIsHD()
{
    // 320 and 480 are the two sides of the phone's screen, so a phone is recognised in either
    // orientation; any other width, such as 768, gives 1.
    const int width = GetShellGLState().config.width;
    return width == 320 || width == 480 ? 0 : 1;
}

// The store's address on the redirect host of the settings; null without
// one.
char* SI_GetAppPurchaseLink()
{
    const std::string root = GetDeviceSettings().Get("store_host_root");
    if (root.empty())
        return nullptr;
    // The root is joined as it stands, so the setting has to bring its own closing slash.
    return CopyOut(root + (SI_AppIsHD() == 1 ? "rd.php?r=vexil_ipad" : "rd.php?r=vexil_iphone"));
}

// Opens the same address that SI_GetAppPurchaseLink returns; a change to one has to be made in
// both.
void SI_GoToAppPurchaseLink()
{
    const std::string root = GetDeviceSettings().Get("store_host_root");
    if (root.empty())
    {
        ErrorString("No store address: the settings give no store_host_root");
        return;
    }
    OpenURL(root + (SI_AppIsHD() == 1 ? "rd.php?r=vexil_ipad" : "rd.php?r=vexil_iphone"));
}

// The registry keeps one pointer type, so the signature is lost here. Whoever looks the name up
// has to cast back to the exact type before calling; a call through another type is undefined.
template <class Function>
void Enter(StartupRegistry& registry, const char* name, Function function)
{
    registry.RegisterNativeEntryPoint(name, reinterpret_cast<NativeEntryPoint>(function));
}

int SystemInfoDeviceCodeOfMachine(const std::string& machine)
{
    for (const DeviceEntry& entry : kDevices)
        for (const char* name : entry.machines)
            if (name != nullptr && machine == name)
                return entry.code;
    // For machines that the table lacks. "iPad2" has to be tested before "iPad", which it
    // contains: "iPad2,4" gives 10 and "iPad3,1" gives 9.
    if (machine.find("iPod") != std::string::npos)
        return 2;
    if (machine.find("iPhone") != std::string::npos)
        return 8;
    if (machine.find("iPad2") != std::string::npos)
        return 10;
    if (machine.find("iPad") != std::string::npos)
        return 9;
    return 0;
}

const char* SystemInfoHardwareTypeName(int code)
{
    const int count = int(sizeof(kHardwareTypeNames) / sizeof(kHardwareTypeNames[0]));
    // Out of range gives an empty string and not null, because SI_GetHardwareTypeString builds a
    // std::string from it.
    return code >= 0 && code < count ? kHardwareTypeNames[code] : "";
}

std::string SystemInfoHardwareIDPath()
{
    const std::string data = DataFolder();
    return data.empty() ? std::string() : data + "/" + kHardwareIDFileName;
}

void SetSystemInfoSources(const SystemInfoSources& sources)
{
    s_Sources = sources;
}

// Replaces the whole state at once, so references handed out by ScreenshotFile end here.
void ResetSystemInfoModule()
{
    Info() = State();
}

// The names are the keys of the lookup. SystemInfoModule.cpp finds four of them by the same
// spelling and falls back to its answers for a missing module when one does not match.
void RegisterSystemInfoEntryPoints()
{
    StartupRegistry& registry = GetStartupRegistry();
    Enter(registry, "SI_GetAppName", &SI_GetAppName);
    Enter(registry, "SI_GetAppVersion", &SI_GetAppVersion);
    Enter(registry, "SI_GetPlatform", &SI_GetPlatform);
    Enter(registry, "SI_GetHardwareTypeString", &SI_GetHardwareTypeString);
    Enter(registry, "SI_DeviceIsMultitasking", &SI_DeviceIsMultitasking);
    Enter(registry, "SI_GetHardwareID", &SI_GetHardwareID);
    Enter(registry, "SI_GetHardwareIDSHA1HashDigest", &SI_GetHardwareIDSHA1HashDigest);
    Enter(registry, "SI_IsConnectedToWeb", &SI_IsConnectedToWeb);
    Enter(registry, "SI_GetLeaderboardHostRoot", &SI_GetLeaderboardHostRoot);
    Enter(registry, "SI_GetAsynchHostRoot", &SI_GetAsynchHostRoot);
    Enter(registry, "SI_GetPNSHostRoot", &SI_GetPNSHostRoot);
    Enter(registry, "SI_GetBuildDate", &SI_GetBuildDate);
    Enter(registry, "SI_GetBuildTime", &SI_GetBuildTime);
    Enter(registry, "SI_SetScreenshotPath", &SI_SetScreenshotPath);
    Enter(registry, "SI_GetScreenshot", &SI_GetScreenshot);
    Enter(registry, "SI_HaveLastScreenshot", &SI_HaveLastScreenshot);
    Enter(registry, "SI_GetLastScreenshotFilename", &SI_GetLastScreenshotFilename);
    Enter(registry, "SI_PutLastScreenshotInAlbum", &SI_PutLastScreenshotInAlbum);
    Enter(registry, "SI_RemoveLastScreenshot", &SI_RemoveLastScreenshot);
    Enter(registry, "SI_RequestScreenshot", &SI_RequestScreenshot);
    Enter(registry, "SI_ScreenshotRequested", &SI_ScreenshotRequested);
    Enter(registry, "SI_ClearScreenshotRequest", &SI_ClearScreenshotRequest);
    Enter(registry, "SI_GetOpenURLReq", &SI_GetOpenURLReq);
    Enter(registry, "SI_HaveOpenURLReq", &SI_HaveOpenURLReq);
    Enter(registry, "SI_AcknowledgeOpenURLReq", &SI_AcknowledgeOpenURLReq);
    Enter(registry, "SI_AppIsHD", &SI_AppIsHD);
    Enter(registry, "SI_GetAppPurchaseLink", &SI_GetAppPurchaseLink);
    Enter(registry, "SI_GoToAppPurchaseLink", &SI_GoToAppPurchaseLink);
}

} // namespace SystemInfoLib

void SetSystemInfoOpenURLRequest(const std::string& url)
{
    SystemInfoLib::SetOpenURLRequest(url);
}

// The header declares these functions in Mirel itself, hence the wrappers. The qualified name is
// needed: without it the function would call itself.
int SystemInfoDeviceCodeOfMachine(const std::string& machine)
{
    return SystemInfoLib::SystemInfoDeviceCodeOfMachine(machine);
}

const char* SystemInfoHardwareTypeName(int code)
{
    return SystemInfoLib::SystemInfoHardwareTypeName(code);
}

std::string SystemInfoHardwareIDPath()
{
    return SystemInfoLib::SystemInfoHardwareIDPath();
}

void SetSystemInfoSources(const SystemInfoSources& sources)
{
    SystemInfoLib::SetSystemInfoSources(sources);
}

void ResetSystemInfoModule()
{
    SystemInfoLib::ResetSystemInfoModule();
}

void RegisterSystemInfoEntryPoints()
{
    SystemInfoLib::RegisterSystemInfoEntryPoints();
}

} // namespace Mirel
