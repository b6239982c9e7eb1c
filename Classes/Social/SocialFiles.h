#pragma once

// The social module's small files: numbers archived as a keyed archive's
// root object, whole files written beside their place and renamed into it,
// and the check that a friend's picture is a PNG of a sensible size.

#include <cstdint>
#include <string>
#include <vector>

namespace Mirel
{

// The archive: an XML property list whose "$top" dictionary holds the
// number under "root" (the platform's keyed archiver writes the same
// dictionary). A file that is missing or does not read as one gives 0.
std::string ArchivedNumberText(int64_t value);
int64_t ReadArchivedNumber(const std::string& path);
bool WriteArchivedNumber(const std::string& path, int64_t value);

// The bytes of a file; false when it cannot be read (or is larger than
// maxBytes).
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, size_t maxBytes = size_t(16) << 20);
// Writes a temporary file beside path, then renames it over path: the file
// is the old one or the new one, never a part.
bool WriteFileAtomically(const std::string& path, const void* bytes, size_t size);
bool FileExists(const std::string& path);

// The largest side of a friend's picture that is decoded.
constexpr int kMaxSocialPictureSide = 2048;
// Decodes the PNG to check it; its size in pixels when it is whole and no
// side is above the cap (which is checked before anything is decoded).
bool CheckSocialPicturePNG(const std::vector<uint8_t>& bytes, int& width, int& height);

} // namespace Mirel
