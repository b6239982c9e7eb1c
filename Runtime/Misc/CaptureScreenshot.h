#pragma once

// A screenshot asked for by a script: the file it goes to waits as the one
// pending request until the frame is presented, when whoever owns the drawn
// frame reads it back and writes it.

#include <string>

namespace Mirel
{

// True when the name is a plain file name: not empty, not ".", no folder
// separator ('/' or '\\'), no "..", no control character.
bool IsPlainFileName(const std::string& fileName);
// The Documents folder joined with the file name becomes the pending request
// (replacing one). A name that could leave the folder, or a Documents folder
// that cannot be made, is refused with an error line and queues nothing.
bool QueueScreenshot(const std::string& fileName);
bool IsScreenshotRequested();
// The pending path, cleared; empty when none is pending.
std::string TakeScreenshotRequest();

} // namespace Mirel
