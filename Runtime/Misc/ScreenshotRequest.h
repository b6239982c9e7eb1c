#pragma once

// A screenshot asked for by a script: the file it goes to waits until the
// end of the frame, when whoever owns the drawn frame writes it.

#include <string>

namespace Mirel
{

// True when the name is a plain file name: not empty, not ".", no folder
// separator ('/' or '\\'), no "..", no control character. Scripts may only name a file
// inside the documents folder.
bool IsPlainFileName(const std::string& name);
// Replaces a pending request.
void SetPendingScreenshotPath(const std::string& path);
// The pending path, cleared; empty when none is pending.
std::string TakePendingScreenshotPath();

} // namespace Mirel
