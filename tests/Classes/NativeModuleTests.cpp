// The native modules behind the scripts' bindings, called through the entry
// points the player registers: system information (device codes, the
// hardware identifier, reachability, host roots, screenshots), motion
// (device motion against its reference, the accelerometer's filters, the
// slots) and analytics (parameter texts, the logging gate, the file).

#include "Classes/AbsentServiceModules.h"
#include "Classes/DeviceSettings.h"
#include "Classes/MetricsLib.h"
#include "Classes/MotionLib.h"
#include "Classes/PlatformGLView.h"
#include "Classes/RegisterMonoModules.h"
#include "Classes/SystemInfoLib.h"
#include "Platform/os/OSDigest.h"
#include "PlatformDependent/iPhonePlayer/PhoneSystemServices.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Misc/StartupRegistry.h"
#include "tests/support/HeadlessGLTarget.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Mirel
{
namespace NativeModuleTesting
{

// Looks an entry point up by name and casts it to the type the caller gives. Nothing checks that
// type, so it has to match the registered function's signature exactly. A name that is not
// registered fails the test here, with the name in the message, and gives a null pointer.
template <class Function>
Function Entry(const char* name)
{
    const NativeEntryPoint function = GetStartupRegistry().FindNativeEntryPoint(name);
    EXPECT_NE(function, nullptr) << name;
    return reinterpret_cast<Function>(function);
}

// A text result, taken over and freed as the scripts' runtime does; "(null)"
// for a null pointer.
std::string Text(char* text)
{
    const std::string value = text ? text : "(null)";
    std::free(text);
    return value;
}

// Goes through Text, which frees the result, so the entry point has to return text allocated with
// malloc that belongs to the caller.
std::string TextOf(const char* name)
{
    return Text(Entry<char* (*)()>(name)());
}

// For entry points that take a number, such as the host roots, where it chooses between the live
// and the test address.
std::string TextOf(const char* name, int argument)
{
    return Text(Entry<char* (*)(int)>(name)(argument));
}

int IntOf(const char* name)
{
    return Entry<int (*)()>(name)();
}

void Call(const char* name)
{
    Entry<void (*)()>(name)();
}

// The player's registration, the user's folders in a scratch folder, and
// every module as at start.
class NativeModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* data = std::getenv("XDG_DATA_HOME");
        const char* cache = std::getenv("XDG_CACHE_HOME");
        // Copied before setenv runs, since that may invalidate the pointers from getenv. A string
        // cannot tell an unset variable from an empty one, so the two flags keep the difference
        // for TearDown.
        m_OldData = data ? data : "";
        m_OldCache = cache ? cache : "";
        m_HadData = data != nullptr;
        m_HadCache = cache != nullptr;
        // The variables change before the modules are reset and used, so that the identifier and
        // the analytics file are made in the scratch folder and not among the user's own files.
        setenv("XDG_DATA_HOME", m_Folder.File("data").c_str(), 1);
        setenv("XDG_CACHE_HOME", m_Folder.File("cache").c_str(), 1);
        // Emptied first, so that the entry points found are the ones registered on the next line
        // and not left over from another test.
        GetStartupRegistry().Clear();
        RegisterMonoModules();
        GetDeviceSettings().Clear();
        ResetSystemInfoModule();
        // Default sources take the place of any clock or probe an earlier test put in.
        SetSystemInfoSources(SystemInfoSources());
        ResetMotionModule();
        ResetMetricsModule();
        ResetAbsentServiceModules();
        // A phone's main screen, whatever the shell's tests left.
        m_ShellScreen = GetShellGLState().config;
        GetShellGLState().config.width = 320;
        GetShellGLState().config.height = 480;
    }
    void TearDown() override
    {
        GetShellGLState().config = m_ShellScreen;
        GetStartupRegistry().Clear();
        GetDeviceSettings().Clear();
        ResetSystemInfoModule();
        // A test's sources may hold lambdas that refer to its local variables. Those are gone by
        // now, so the lambdas must not stay behind for a later caller.
        SetSystemInfoSources(SystemInfoSources());
        ResetMotionModule();
        ResetMetricsModule();
        // A variable that was not set before is removed again rather than set to an empty text, so
        // the process ends up with the environment it had.
        if (m_HadData)
            setenv("XDG_DATA_HOME", m_OldData.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        if (m_HadCache)
            setenv("XDG_CACHE_HOME", m_OldCache.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }

    // ASSERT_TRUE leaves only this helper: after a text that does not parse, the calling test runs
    // on, already marked as failed. When two texts give the same key, the later one counts.
    void Settings(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(GetDeviceSettings().Parse(text, "test.conf", error)) << error;
    }

    ScratchFolder m_Folder;
    OSGLContextConfig m_ShellScreen;
    std::string m_OldData, m_OldCache;
    bool m_HadData = false, m_HadCache = false;
};

// ---- system information ----

TEST(SystemInformation, DeviceCodesByMachineNameWithTheirFallbacks)
{
    // Names in the table have to match exactly; the others fall back on a part of the name.
    // iPad2,7 is not listed but still gives 10 as an iPad2 model, while iPad3,1 gets the general
    // iPad code 9. The last three match nothing and give 0, which is also the code of iPod1,1;
    // ipad1,1 shows that case matters.
    const std::pair<const char*, int> cases[] = {
        {"iPod1,1", 0},
        {"iPod2,1", 1},
        {"iPod3,1", 2},
        {"iPod4,1", 3},
        {"i386", 4},
        {"iPhone1,1", 5},
        {"iPhone1,2", 6},
        {"iPhone2,1", 7},
        {"iPhone3,1", 8},
        {"iPad1,1", 9},
        {"iPad1,2", 9},
        {"iPad2,1", 10},
        {"iPad2,2", 10},
        {"iPad2,3", 10},
        // Not in the table: by what the name contains.
        {"iPad3,1", 9},
        {"iPhone4,1", 8},
        {"iPod5,1", 2},
        {"iPad2,7", 10},
        {"x86_64", 0},
        {"", 0},
        {"ipad1,1", 0},
    };
    for (auto [machine, code] : cases)
        EXPECT_EQ(SystemInfoDeviceCodeOfMachine(machine), code) << "'" << machine << "'";

    // The position in this list is the code, so 8 stands for IPHONE_4. Codes outside 0 to 13 give
    // an empty text, not a null pointer.
    const char* const names[] = {"IPOD_1ST",   "IPOD_2ND",  "IPOD_3RD",   "IPOD_4TH", "IPHONE_SIMULATOR",
                                 "IPHONE_1ST", "IPHONE_3G", "IPHONE_3GS", "IPHONE_4", "IPAD_1ST",
                                 "IPAD_2ND",   "ANDROID",   "PC",         "MAC"};
    for (int code = 0; code < 14; ++code)
        EXPECT_STREQ(SystemInfoHardwareTypeName(code), names[code]) << code;
    EXPECT_STREQ(SystemInfoHardwareTypeName(14), "");
    EXPECT_STREQ(SystemInfoHardwareTypeName(-1), "");
}

TEST_F(NativeModuleTest, TheMachineOfTheSettingsGivesTheDevice)
{
    EXPECT_EQ(IntOf("SI_GetPlatform"), 8) << "without a setting: the phone the game was made for";
    // The first question has already fixed the answer at 8, so the new setting counts only after a
    // reset. The Clear further down comes without one, and the answer stays at 10.
    ResetSystemInfoModule();
    Settings("machine = iPad2,2\n");
    EXPECT_EQ(IntOf("SI_GetPlatform"), 10);
    EXPECT_EQ(TextOf("SI_GetHardwareTypeString"), "IPAD_2ND");
    GetDeviceSettings().Clear();
    EXPECT_EQ(IntOf("SI_GetPlatform"), 10) << "worked out once and kept";
}

TEST_F(NativeModuleTest, TheHardwareIdentifierIsMadeOnceAndKeptOwnerOnly)
{
    const std::string id = TextOf("SI_GetHardwareID");
    ASSERT_EQ(id.size(), 40u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    const std::string path = SystemInfoHardwareIDPath();
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the path begins with the data folder.
    EXPECT_EQ(path.rfind(m_Folder.File("data"), 0), 0u) << path << " lies in the user's data folder";
    struct stat status = {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // The mask drops the file type bits and keeps the permissions.
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "readable by its owner only";

    const std::string digest = TextOf("SI_GetHardwareIDSHA1HashDigest");
    // The digest is taken over the 40 characters of the identifier's text, not over the 20 bytes
    // they spell.
    EXPECT_EQ(digest, SHA1HexLower(id));
    EXPECT_EQ(digest.size(), 40u);
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << digest;

    // Drops the identifier held in memory, so the next question has to be answered from the file.
    ResetSystemInfoModule();
    EXPECT_EQ(TextOf("SI_GetHardwareID"), id) << "the next run reads the same identifier";

    // A damaged file is replaced by a new identifier.
    std::ofstream(path, std::ios::trunc) << "not an identifier\n";
    ResetSystemInfoModule();
    const std::string fresh = TextOf("SI_GetHardwareID");
    EXPECT_NE(fresh, id);
    EXPECT_EQ(fresh.size(), 40u);
    // One more round through the file shows that the replacement was written to disk and not just
    // kept in memory.
    ResetSystemInfoModule();
    EXPECT_EQ(TextOf("SI_GetHardwareID"), fresh);
}

TEST_F(NativeModuleTest, ReachabilityIsCheckedAtMostEveryFifteenSeconds)
{
    double now = 1000.0;
    int checks = 0;
    SystemInfoSources sources;
    // Captured by reference: adding to the local moves the module's clock.
    sources.now = [&now] { return now; };
    sources.probeReachability = [&checks]
    {
        ++checks;
        return 1;
    };
    SetSystemInfoSources(sources);
    const auto connected = Entry<int (*)()>("SI_IsConnectedToWeb");
    EXPECT_EQ(connected(), 1);
    now += 10.0;
    EXPECT_EQ(connected(), 1);
    EXPECT_EQ(checks, 1) << "10 s apart: one check";
    // The clock goes from 1010 to 1016. The interval counts from the check at 1000, not from the
    // last question; counted from 1010, only 6 s would have passed and no second check would be
    // due.
    now += 6.0;
    EXPECT_EQ(connected(), 1);
    EXPECT_EQ(checks, 2) << "16 s after the first: a second check";
}

TEST_F(NativeModuleTest, ReachabilityFollowsTheSettings)
{
    double now = 1000.0;
    // Only the clock is replaced. With no probe given, the answer comes from the device settings.
    SystemInfoSources sources;
    sources.now = [&now] { return now; };
    SetSystemInfoSources(sources);
    const auto connected = Entry<int (*)()>("SI_IsConnectedToWeb");
    EXPECT_EQ(connected(), 0) << "without a settings file the player is offline";
    Settings("reachability = reachable\n");
    // The earlier answer is kept for 15 s, so the clock has to move past that before the changed
    // setting can show.
    now += 16.0;
    EXPECT_EQ(connected(), 1);
    Settings("reachability = unreachable\n");
    now += 16.0;
    EXPECT_EQ(connected(), 0);
}

TEST_F(NativeModuleTest, HostRootsLiveOrTestFromTheSettings)
{
    // A missing host root is an empty text. A null pointer would come back from Text as "(null)",
    // as it does for the purchase link.
    EXPECT_EQ(TextOf("SI_GetAsynchHostRoot", 0), "") << "no hosts without settings";
    Settings("async_host_root = https://play.example.org/\n"
             "async_test_host_root = https://test.example.org/\n"
             "leaderboard_host_root = https://scores.example.org/\n"
             "pns_host_root = https://push.example.org/\n"
             "pns_test_host_root = http://127.0.0.1:9000/\n");
    EXPECT_EQ(TextOf("SI_GetAsynchHostRoot", 0), "https://play.example.org/");
    EXPECT_EQ(TextOf("SI_GetAsynchHostRoot", 1), "https://test.example.org/");
    EXPECT_EQ(TextOf("SI_GetLeaderboardHostRoot", 0), "https://scores.example.org/");
    EXPECT_EQ(TextOf("SI_GetPNSHostRoot", 1), "http://127.0.0.1:9000/");
    EXPECT_EQ(TextOf("SI_GetPNSHostRoot", 2), "https://push.example.org/") << "only 1 asks for the test root";
    EXPECT_EQ(TextOf("SI_GetPNSHostRoot", -1), "https://push.example.org/");
}

TEST_F(NativeModuleTest, ScreenshotPathsStayInTheApplicationsFolders)
{
    const std::string standard = TextOf("SI_GetLastScreenshotFilename");
    const std::string ending = "/Documents/LastScreenGrab.jpg";
    // Checked first, since the subtraction below is unsigned: a shorter path would wrap round to a
    // huge position and substr would throw.
    ASSERT_GE(standard.size(), ending.size());
    EXPECT_EQ(standard.substr(standard.size() - ending.size()), ending) << standard;

    const auto setPath = Entry<void (*)(const char*)>("SI_SetScreenshotPath");
    const std::string inside = GetDocumentsPath() + "/Shots";
    setPath(inside.c_str());
    EXPECT_EQ(TextOf("SI_GetLastScreenshotFilename"), inside + "/LastScreenGrab.jpg");

    LogCapture log;
    // Three ways out of the allowed folders: an unrelated folder, a path that begins with
    // Documents but climbs out through its parents, and an absolute system path. The second shows
    // that comparing the beginning of the path is not enough.
    for (const std::string& outside :
         {m_Folder.File("elsewhere"), GetDocumentsPath() + "/../../../escape", std::string("/etc")})
    {
        setPath(outside.c_str());
        EXPECT_EQ(TextOf("SI_GetLastScreenshotFilename"), inside + "/LastScreenGrab.jpg")
            << outside << " is refused, the folder stays";
    }
    EXPECT_EQ(log.All().size(), 3u) << "each refusal is reported";

    setPath(nullptr);
    EXPECT_EQ(TextOf("SI_GetLastScreenshotFilename"), standard) << "no folder: the Documents folder again";
}

// The quantisation table's first luminance entry of a JPEG (its DC step),
// which libjpeg derives from the quality.
int FirstQuantisationStep(const std::vector<unsigned char>& bytes)
{
    // Looks for the marker ff db that opens a quantisation table. Two bytes of length and one byte
    // of precision and table number follow, so the first entry lies five bytes after the start of
    // the marker. The bound keeps that read inside the data.
    for (size_t i = 0; i + 5 < bytes.size(); ++i)
        if (bytes[i] == 0xff && bytes[i + 1] == 0xdb)
            return bytes[i + 5];
    // No table found; no real step is negative, so the comparison fails.
    return -1;
}

TEST_F(NativeModuleTest, ARequestedScreenshotIsWrittenAsJPEGTopRowOnTop)
{
    HeadlessGLTarget target;
    if (!target.Create(64, 32))
        GTEST_SKIP() << "no headless OpenGL ES here";
    BindGLESDispatch();
    // Quadrants, GL rows bottom first: bottom left red, bottom right green,
    // top left blue, top right white.
    glEnable(GL_SCISSOR_TEST);
    const struct
    {
        int x, y;
        float r, g, b;
    } quadrants[] = {{0, 0, 1, 0, 0}, {32, 0, 0, 1, 0}, {0, 16, 0, 0, 1}, {32, 16, 1, 1, 1}};
    for (const auto& q : quadrants)
    {
        // A clear is confined to the scissor rectangle, so each pass colours one quadrant of 32 x
        // 16 and leaves the others alone.
        glScissor(q.x, q.y, 32, 16);
        glClearColor(q.r, q.g, q.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);

    const std::string file = TextOf("SI_GetLastScreenshotFilename");
    // The scratch folder starts out empty, so the folder for the file is made here before the
    // module writes to it.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    // Called without a request first: this must write nothing, or the file found later would not
    // prove that the request led to it.
    Call("SI_GetScreenshot");
    EXPECT_EQ(IntOf("SI_HaveLastScreenshot"), 0) << "no request, no file";
    Call("SI_RequestScreenshot");
    EXPECT_EQ(IntOf("SI_ScreenshotRequested"), 1);
    Call("SI_GetScreenshot");
    EXPECT_EQ(IntOf("SI_ScreenshotRequested"), 1) << "the request stays until cleared";
    Call("SI_ClearScreenshotRequest");
    EXPECT_EQ(IntOf("SI_ScreenshotRequested"), 0);
    ASSERT_EQ(IntOf("SI_HaveLastScreenshot"), 1);

    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // For quality 70 libjpeg scales its tables by 200 - 2 x 70 = 60 %. The standard first
    // luminance entry is 16, and (16 x 60 + 50) / 100 in whole numbers gives 10.
    EXPECT_EQ(FirstQuantisationStep(bytes), 10) << "quality 70: a DC step of 16 x 60 %";

    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    // The standard handler ends the whole process on a fatal decoding error. The error record is
    // used until the decompressor is destroyed, so it has to live as long as info.
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    ASSERT_EQ(jpeg_read_header(&info, TRUE), JPEG_HEADER_OK);
    jpeg_start_decompress(&info);
    ASSERT_EQ(info.output_width, 64u);
    ASSERT_EQ(info.output_height, 32u);
    ASSERT_EQ(info.output_components, 3);
    std::vector<unsigned char> rgb(64 * 32 * 3);
    // jpeg_read_scanlines moves output_scanline on by the rows it delivers, so the target row is
    // worked out afresh before each call.
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = rgb.data() + info.output_scanline * 64 * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);

    // Image rows top first: the top left quadrant is blue.
    const auto pixel = [&rgb](int x, int y) { return &rgb[size_t(y * 64 + x) * 3]; };
    // The points lie well inside their quadrants, where the colours of the neighbours do not bleed
    // in through the compression. GL's bottom row has to become the image's last one: red was
    // cleared at y = 0 and is expected at row 28 of 32.
    const struct
    {
        int x, y;
        int r, g, b;
        const char* what;
    } expected[] = {{8, 4, 0, 0, 255, "top left blue"},
                    {56, 4, 255, 255, 255, "top right white"},
                    {8, 28, 255, 0, 0, "bottom left red"},
                    {56, 28, 0, 255, 0, "bottom right green"}};
    for (const auto& e : expected)
    {
        const unsigned char* p = pixel(e.x, e.y);
        // The compression loses a little, so each channel may be off by up to 12 of 255.
        EXPECT_NEAR(p[0], e.r, 12) << e.what;
        EXPECT_NEAR(p[1], e.g, 12) << e.what;
        EXPECT_NEAR(p[2], e.b, 12) << e.what;
    }

    Call("SI_RemoveLastScreenshot");
    EXPECT_EQ(IntOf("SI_HaveLastScreenshot"), 0);
}

TEST_F(NativeModuleTest, NoOpenURLRequestAndTheStoreAddressFromTheSettings)
{
    EXPECT_EQ(IntOf("SI_HaveOpenURLReq"), 0);
    EXPECT_EQ(TextOf("SI_GetOpenURLReq"), "(null)");
    // Acknowledging is allowed with no request waiting; the call just has to return.
    Call("SI_AcknowledgeOpenURLReq");
    EXPECT_EQ(TextOf("SI_GetAppPurchaseLink"), "(null)") << "no store host without settings";
    Settings("store_host_root = https://store.example.org/\napp_name = Vexil Test\napp_version = 1.2\n");
    // The ending follows the screen: the fixture's 320 x 480 counts as a phone. A wider screen
    // gives the _ipad ending.
    EXPECT_EQ(TextOf("SI_GetAppPurchaseLink"), "https://store.example.org/rd.php?r=vexil_iphone");
    EXPECT_EQ(TextOf("SI_GetAppName"), "Vexil Test");
    EXPECT_EQ(TextOf("SI_GetAppVersion"), "1.2");
    EXPECT_EQ(IntOf("SI_DeviceIsMultitasking"), 1);
    const std::string date = TextOf("SI_GetBuildDate"), time = TextOf("SI_GetBuildTime");
    // The lengths fit the compiler's date and time texts, "Mmm dd yyyy" with 11 characters and
    // "hh:mm:ss" with 8. The contents change with each build, so only the size is compared.
    EXPECT_EQ(date.size(), 11u) << date;
    EXPECT_EQ(time.size(), 8u) << time;
}

TEST_F(NativeModuleTest, TheHDBuildIsTheOneOnAScreenWiderThanAPhone)
{
    // The main screen is the shell's, in points, known before the engine
    // starts; 320 and 480 are a phone's in either orientation.
    OSGLContextConfig& screen = GetShellGLState().config;
    // 480 x 320 is a phone on its side and stays 0, so being wider than 320 is not enough by
    // itself.
    const struct
    {
        int width, height, hd;
    } cases[] = {{320, 480, 0}, {480, 320, 0}, {640, 960, 1}, {768, 1024, 1}, {1000, 800, 1}};
    for (const auto& c : cases)
    {
        screen.width = c.width;
        screen.height = c.height;
        EXPECT_EQ(IntOf("SI_AppIsHD"), c.hd) << c.width << " x " << c.height;
        EXPECT_EQ(TextOf("SI_GetAppPurchaseLink"), "(null)") << "no store host without settings";
    }
    Settings("store_host_root = https://store.example.org/\n");
    // Only the width is set; the height is still 800 from the last case.
    screen.width = 768;
    EXPECT_EQ(TextOf("SI_GetAppPurchaseLink"), "https://store.example.org/rd.php?r=vexil_ipad");
}

// ---- motion ----

struct Motion
{
    // The pointers are looked up when a Motion is made, so one can be made only after SetUp has
    // registered the entry points.
    void (*init)() = Entry<void (*)()>("MotLib_Init");
    void (*startFull)(float) = Entry<void (*)(float)>("MotLib_StartFullMotion");
    void (*startAccel)(float) = Entry<void (*)(float)>("MotLib_StartAccel");
    void (*stop)() = Entry<void (*)()>("MotLib_Stop");
    int (*running)() = Entry<int (*)()>("MotLib_Running");
    int (*dataAvailable)() = Entry<int (*)()>("MotLib_DataAvailable");
    void (*resetGravity)() = Entry<void (*)()>("MotLib_ResetGravity");
    MotionMatrix (*rotation)(int) = Entry<MotionMatrix (*)(int)>("MotLib_GetRotation");
    MotionVector (*accel)(int) = Entry<MotionVector (*)(int)>("MotLib_GetAccel");
};

// A turn of `degrees` about the device's z axis.
void Turn(float degrees, float out[4])
{
    // A quaternion holds the sine and cosine of half the angle: degrees x pi / 180 / 2 is degrees
    // x pi / 360. The order is x, y, z, w, so a turn of 0 degrees gives 0, 0, 0, 1.
    const float half = degrees * 3.14159265f / 360.0f;
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = std::sin(half);
    out[3] = std::cos(half);
}

void ExpectIdentity(const MotionMatrix& m, const char* what)
{
    // Not the usual 4 x 4 identity: the 3 x 3 rotation part is, but index 12 holds 1 and index 15
    // holds 0. A comparison with an ordinary identity matrix would fail at both places.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], identity[i], 1e-5f) << what << ", index " << i;
}

TEST_F(NativeModuleTest, DeviceMotionIsRelativeToItsReference)
{
    // Stands in for an attitude source. Without it the module reports that full motion is not
    // supported, as the accelerometer test shows.
    SetMotionDeviceMotionAvailable(true);
    Motion motion;
    motion.init();
    EXPECT_EQ(IntOf("MotLib_IsFullMotionSupported"), 1);
    EXPECT_EQ(IntOf("MotLib_IsAccelSupported"), 1);
    motion.startFull(0.02f);
    EXPECT_EQ(motion.running(), 1);
    EXPECT_EQ(motion.dataAvailable(), 0);

    float attitude[4];
    Turn(40.0f, attitude);
    // The 40 degrees of this sample become the reference, so the rotation comes out as none at
    // all.
    DeliverDeviceMotionSample(attitude, MotionVector{0, 0, 0}, 1.0);
    EXPECT_EQ(motion.dataAvailable(), 1);
    ExpectIdentity(motion.rotation(0), "the first sample is its own reference");
    EXPECT_EQ(motion.rotation(0).m[12], 1.0f);
    EXPECT_EQ(motion.rotation(0).m[15], 0.0f);

    Turn(70.0f, attitude);
    // 70 degrees against the reference of 40 leaves 30: the cosine, about 0.866, is at index 0 and
    // the sine, 0.5, at index 4.
    DeliverDeviceMotionSample(attitude, MotionVector{0, 0, 0}, 1.1);
    MotionMatrix m = motion.rotation(0);
    EXPECT_NEAR(m.m[0], std::cos(30.0f * 3.14159265f / 180.0f), 1e-5f) << "30 degrees past the reference";
    EXPECT_NEAR(m.m[4], std::sin(30.0f * 3.14159265f / 180.0f), 1e-5f);

    // The reset takes effect with the next sample. The device still stands at 70 degrees, so that
    // becomes the reference, and the turn to 80 then reads as 10.
    motion.resetGravity();
    DeliverDeviceMotionSample(attitude, MotionVector{0, 0, 0}, 1.2);
    ExpectIdentity(motion.rotation(0), "after a reset the next sample is the reference");
    Turn(80.0f, attitude);
    DeliverDeviceMotionSample(attitude, MotionVector{0, 0, 0}, 1.3);
    m = motion.rotation(0);
    EXPECT_NEAR(m.m[0], std::cos(10.0f * 3.14159265f / 180.0f), 1e-5f)
        << "the new reference lasts: 10 degrees past it, not 80";
    EXPECT_NEAR(m.m[4], std::sin(10.0f * 3.14159265f / 180.0f), 1e-5f);

    // The slots: 1 is always zeros, any other reads slot 0.
    const MotionMatrix one = motion.rotation(1), seven = motion.rotation(7);
    // m still holds slot 0 after the last sample, so slot 7 has to equal it entry by entry.
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(one.m[i], 0.0f) << i;
        EXPECT_EQ(seven.m[i], m.m[i]) << i;
    }

    motion.startAccel(0.02f);
    EXPECT_EQ(motion.running(), 1) << "a start while running changes nothing";
    motion.stop();
    EXPECT_EQ(motion.running(), 0);
}

TEST_F(NativeModuleTest, TheAccelerometersFirstSampleOnlyStartsTheFilters)
{
    Motion motion;
    motion.init();
    EXPECT_EQ(IntOf("MotLib_IsFullMotionSupported"), 0) << "no attitude source: no device motion";
    motion.startAccel(0.02f);
    // Gravity lies fully along y, yet the acceleration read afterwards is zero on all axes: the
    // first sample sets the filters up and yields no reading.
    DeliverAccelerometerSample(MotionVector{0.0f, -1.0f, 0.0f}, 1.0);
    EXPECT_EQ(motion.dataAvailable(), 1);
    const MotionVector first = motion.accel(0);
    EXPECT_EQ(first.x, 0.0f);
    EXPECT_EQ(first.y, 0.0f);
    EXPECT_EQ(first.z, 0.0f);
    MotionMatrix m = motion.rotation(0);
    // Scaling a zero vector to unit length would divide by zero and put NaN or infinity into the
    // matrix; isfinite catches both.
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(m.m[i])) << "gravity still zero: the matrix stays finite, index " << i;

    DeliverAccelerometerSample(MotionVector{0.0f, -1.0f, 0.0f}, 1.1);
    m = motion.rotation(0);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(m.m[i])) << i;
    EXPECT_EQ(m.m[12], 1.0f);
    EXPECT_GT(m.m[6], 0.0f) << "n points against gravity's estimate";

    // A reading along x alone leaves the orientation undefined: the last
    // good matrix stays.
    ResetMotionModule();
    // The reset just before emptied the filters and stopped the module, so it is set up and
    // started again, and the first sample below is once more the one that only starts them.
    motion.init();
    motion.startAccel(0.02f);
    DeliverAccelerometerSample(MotionVector{1.0f, 0.0f, 0.0f}, 1.0);
    DeliverAccelerometerSample(MotionVector{1.0f, 0.0f, 0.0f}, 1.1);
    m = motion.rotation(0);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(m.m[i])) << i;
}

TEST_F(NativeModuleTest, ThePollDeliversTheHeldAttitudeAtTheInterval)
{
    SetMotionDeviceMotionAvailable(true);
    Motion motion;
    motion.init();
    motion.startFull(0.05f);
    PollMotion(0.0);
    EXPECT_EQ(motion.dataAvailable(), 0) << "no attitude yet";
    float attitude[4];
    Turn(20.0f, attitude);
    SetMotionAttitude(attitude[0], attitude[1], attitude[2], attitude[3]);
    // Only 0.01 s after the first poll, yet a sample is due: that poll had no attitude to deliver
    // and so did not start the interval of 0.05 s.
    PollMotion(0.01);
    EXPECT_EQ(motion.dataAvailable(), 1);
    Turn(50.0f, attitude);
    SetMotionAttitude(attitude[0], attitude[1], attitude[2], attitude[3]);
    // The new attitude is held but not delivered, since 0.01 s have passed since the last sample.
    // The rotation still shows the 20 degrees that serve as the reference.
    PollMotion(0.02);
    ExpectIdentity(motion.rotation(0), "within the interval no new sample");
    // 0.06 s after the last sample the interval is over. The held 50 degrees are delivered and lie
    // 30 past the reference.
    PollMotion(0.07);
    EXPECT_NEAR(motion.rotation(0).m[0], std::cos(30.0f * 3.14159265f / 180.0f), 1e-5f);
}

// ---- analytics ----

TEST(Analytics, ParameterTexts)
{
    typedef std::map<std::string, std::string> Dictionary;
    // Names and values take turns between the bars. A repeated name keeps its last value. A name
    // with no bar after it is dropped, as b is in "a|1|b", while "k|" has its bar and so keeps k
    // with an empty value.
    const std::pair<const char*, Dictionary> cases[] = {
        {"level|3|mode|online", {{"level", "3"}, {"mode", "online"}}},
        {"a|1|a|2", {{"a", "2"}}},
        {"a|1|b", {{"a", "1"}}},
        {"", {}},
        {"k|", {{"k", ""}}},
    };
    for (const auto& [text, dictionary] : cases)
        EXPECT_EQ(ParseMetricsParameters(text), dictionary) << "'" << text << "'";
}

std::vector<nlohmann::json> ReadLines(const std::string& path)
{
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    // Each line of the file has to be a complete JSON value by itself. parse throws on anything
    // else, and the test then fails.
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST_F(NativeModuleTest, EventsAreLoggedOnlyWhileLoggingIsOn)
{
    const std::string path = GetMetricsLogPath();
    // The cache folder comes from the variable the fixture set, so the file lies in the scratch
    // folder and cannot exist before the test.
    EXPECT_EQ(path, m_Folder.File("cache") + "/" + GetApplicationName() + "/analytics.jsonl");
    const auto logEvent = Entry<void (*)(const char*, const char*, int)>("MP_LogEvent");
    const auto endEvent = Entry<void (*)(const char*, const char*)>("MP_EndTimedLogEvent");
    const auto setLogging = Entry<void (*)(int)>("MP_SetEventLogging");

    Call("MP_StartSession");
    setLogging(0);
    logEvent("Game", "mode|Tower", 1);
    endEvent("Game", nullptr);
    // The file is made by the first event that is logged, so its absence shows that neither call
    // wrote anything.
    EXPECT_FALSE(std::filesystem::exists(path)) << "logging off: nothing";
    setLogging(2);
    logEvent("Game", "mode|Tower", 1);
    EXPECT_FALSE(std::filesystem::exists(path)) << "only 1 switches logging on";

    setLogging(1);
    logEvent("Game", "level|3|mode|online", 1);
    logEvent("Plain", nullptr, 2);
    endEvent("Game", "a|1|a|2");
    const std::vector<nlohmann::json> lines = ReadLines(path);
    // Three lines for the three calls made while logging was on. The earlier Tower events are not
    // held back and written later; they are lost.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "Game");
    EXPECT_EQ(lines[0]["timed"], true);
    EXPECT_EQ(lines[0]["parameters"], (nlohmann::json{{"level", "3"}, {"mode", "online"}}));
    EXPECT_GT(lines[0]["session"].get<double>(), 0.0);
    EXPECT_EQ(lines[1]["event"], "Plain");
    EXPECT_EQ(lines[1]["timed"], false) << "a timed flag other than 1 is untimed";
    EXPECT_FALSE(lines[1].contains("parameters")) << "no parameter text, no dictionary";
    EXPECT_EQ(lines[2]["end"], "Game");
    // The parameters follow the same rules as in the parser test above: of the two values for a,
    // the last one stays.
    EXPECT_EQ(lines[2]["parameters"], (nlohmann::json{{"a", "2"}}));
}

// ---- the device services ----

TEST_F(NativeModuleTest, NoDeviceServiceIsLeftAbsent)
{
    // A null first entry means that the list of absent services is empty.
    EXPECT_EQ(kAbsentServiceLines[0], nullptr) << "every device service is a module of its own";
    EXPECT_EQ(IntOf("SL_IsLoggedIntoFacebook"), 0) << "the social module, logged out";
    Call("CL_Init");
    EXPECT_EQ(IntOf("CL_CanComposeMail"), 0) << "the contacts module, before its support check";
}

} // namespace NativeModuleTesting
} // namespace Mirel
