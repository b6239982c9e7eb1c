#include "Runtime/Misc/ScreenshotRequest.h"

namespace Mirel
{

namespace
{

// Main thread only, as the scripts that ask and the frame end that writes.
std::string gPendingScreenshotPath;

} // namespace

bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name.find("..") != std::string::npos)
        return false;
    for (const char c : name)
    {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

void SetPendingScreenshotPath(const std::string& path)
{
    gPendingScreenshotPath = path;
}

std::string TakePendingScreenshotPath()
{
    std::string path;
    path.swap(gPendingScreenshotPath);
    return path;
}

} // namespace Mirel
