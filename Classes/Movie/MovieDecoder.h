#pragma once

// A movie file read and decoded with FFmpeg's libraries, for full-screen
// playback: the pictures as RGBA at a size the caller chooses, the sound as
// 16-bit stereo at kAudioRate. Files come from disk or from memory; only
// container formats of movie files are read (no playlists, no network or
// other protocols), and a movie larger than kMaxSide a side is refused.
// The libraries are loaded when the first movie is opened; a movie opened
// without them fails with the reason.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Mirel
{

class MovieDecoder
{
public:
    enum Status
    {
        kNewPicture,  // GetPicture holds the picture of the time asked for
        kSamePicture, // the picture shown before still holds
        kEnded,       // past the last picture's time
        kFailed       // the movie cannot be decoded (the error says why)
    };

    static constexpr int kAudioRate = 44100;
    static constexpr int kMaxSide = 4096;

    MovieDecoder();
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // Opens the file and its decoders; false with the reason when the file
    // cannot be read, holds no video, or its pictures are too large.
    bool OpenFile(const std::string& path, std::string& error);
    // The same over bytes the caller keeps alive while the decoder lives.
    bool OpenMemory(const uint8_t* data, size_t size, std::string& error);

    int GetWidth() const;
    int GetHeight() const;
    bool HasAudio() const;
    // Pictures are scaled to this size (default: the movie's own).
    void SetPictureSize(int width, int height);
    int GetPictureWidth() const;
    int GetPictureHeight() const;

    // Decodes up to the picture shown at the given time (seconds from the
    // movie's start); the sound met on the way is kept for TakeAudio.
    Status Advance(double seconds, std::string& error);
    // RGBA rows, top row first, GetPictureWidth by GetPictureHeight.
    const std::vector<uint8_t>& GetPicture() const;
    // Moves the sound decoded so far (interleaved stereo) to the end of out.
    void TakeAudio(std::vector<int16_t>& out);

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

} // namespace Mirel
