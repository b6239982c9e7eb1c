/*
 * Passes one screenshot request from a script to the owner of the drawn frame, as a path in the
 * player runtime state where empty means no request. QueueScreenshot checks the name and the
 * folder before storing the path, IsScreenshotRequested only looks, and TakeScreenshotRequest
 * empties it.
 */
#include "Runtime/Misc/CaptureScreenshot.h"

#include "Runtime/Misc/PlayerRuntimeState.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlatformServices.h"

namespace Mirel
{

bool IsPlainFileName(const std::string& fileName)
{
    // Two dots are refused anywhere in the name, so "a..b.png" fails too.
    if (fileName.empty() || fileName == "." || fileName.find("..") != std::string::npos)
        return false;
    for (const char c : fileName)
    {
        // Without the cast, bytes from 0x80 up, as in UTF-8 names, would be negative where char is
        // signed and be refused as control characters.
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

bool QueueScreenshot(const std::string& fileName)
{
    if (!IsPlainFileName(fileName))
    {
        ErrorString("Application.CaptureScreenshot: '" + fileName +
                    "' is not a plain file name; the screenshot is written only into the documents folder");
        return false;
    }
    const std::string documents = PlatformGetDocumentsPath();
    if (documents.empty() || (!IsDirectoryCreated(documents) && !CreateDirectoryRecursive(documents)))
    {
        ErrorString("Application.CaptureScreenshot: there is no documents folder to write '" + fileName + "' to");
        return false;
    }
    gPlayerRuntimeState->pendingScreenshotPath = AppendPathName(documents, fileName);
    return true;
}

bool IsScreenshotRequested()
{
    // Nothing is asked for while no player runs.
    const PlayerRuntimeState* player = gPlayerRuntimeState.TryGet();
    return player != nullptr && !player->pendingScreenshotPath.empty();
}

std::string TakeScreenshotRequest()
{
    std::string path;
    // The swap hands over the path and leaves the request empty in one step.
    if (PlayerRuntimeState* player = gPlayerRuntimeState.TryGet())
        path.swap(player->pendingScreenshotPath);
    return path;
}

} // namespace Mirel
