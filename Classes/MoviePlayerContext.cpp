/*
 * Plays a movie over the paused player, with its sound. Constructing a context pauses the player
 * and opens the movie, at once or on a later Update. Each Update moves the decoder to the elapsed
 * time and passes its sound to a queue that the mixer's read callback empties; Draw uploads the
 * newest picture to a texture and places it in the view. Failure, a touch, the last picture and
 * destruction all end in Finish, which frees the resources and resumes the player. The playing
 * flag, the last finish time and the owning pointer live in the shell's state, through which the
 * free functions work.
 */
#include "Classes/MoviePlayerContext.h"

#include "Classes/MirelViewController.h"
#include "Classes/Movie/MovieDecoder.h"
#include "Classes/OverlayDrawing.h"
#include "Classes/ShellState.h"
#include "Platform/audio/AudioChannel.h"
#include "Platform/audio/AudioKitTypes.h"
#include "Platform/audio/AudioSound.h"
#include "Platform/audio/AudioSystem.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MonotonicClock.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlatformServices.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

namespace Mirel
{

// The movie's sound between the decoder (main thread) and the mixer (its
// own thread on a real device).
struct MovieSoundQueue
{
    // Guards samples, which Update appends to at the back while ReadMovieSound takes from the
    // front.
    std::mutex lock;
    std::deque<int16_t> samples;
    AudioSound* sound = nullptr;
    AudioChannel channel;
    // The loopback device's clock: output owed to it since the sound began.
    double renderedUntil = 0.0;
};

namespace
{

// Both the pause and the resume go through this pointer, so a replacement set by
// SetPlayerPauseFunction sees the pair.
void (*gSetPlayerPause)(int) = SetPlayerPause;
constexpr int kLogLine = 219;
constexpr const char* kLogSource = "PlatformDependent/iPhonePlayer/iPhoneVideo";

double Now()
{
    return GetSecondsSinceStartup();
}

std::string LocalPath(const std::string& url)
{
    const std::string scheme = "file://";
    std::string path = url.compare(0, scheme.size(), scheme) == 0 ? url.substr(scheme.size()) : url;
    if (!path.empty() && path[0] != '/' && path.find("://") == std::string::npos)
        path = AppendPathName(GetPlayerDataFolder(PlatformGetBundlePath()), path);
    return path;
}

// The smallest power of two that is not below side, stopping at kMaxTextureSide: 480 gives 512,
// 640 gives 1024, and 1920 stays at 1024. Zero or a negative side gives 1.
int TextureSide(int side)
{
    int power = 1;
    while (power < side && power < MoviePlayerContext::kMaxTextureSide)
        power *= 2;
    return power;
}

AudioResult ReadMovieSound(AudioSound* sound, void* data, unsigned length)
{
    MovieSoundQueue& queue = *static_cast<MovieSoundQueue*>(sound->GetUserData());
    int16_t* out = static_cast<int16_t*>(data);
    // length is in bytes: 4096 asks for 2048 samples. With 1500 queued, 1500 are copied and the
    // other 548 become zeros.
    const size_t wanted = length / sizeof(int16_t);
    std::lock_guard<std::mutex> hold(queue.lock);
    const size_t count = std::min(wanted, queue.samples.size());
    std::copy(queue.samples.begin(), queue.samples.begin() + count, out);
    queue.samples.erase(queue.samples.begin(), queue.samples.begin() + count);
    // A decoder that has fallen behind is heard as silence, not as stale buffer contents, and the
    // callback still reports success.
    std::fill(out + count, out + wanted, int16_t(0));
    return kAudioOK;
}

} // namespace

Rectf MovieRectInView(int scalingMode, float movieWidth, float movieHeight, float viewWidth, float viewHeight)
{
    // Empty sizes are turned away before the divisions below.
    if (movieWidth <= 0.0f || movieHeight <= 0.0f || viewWidth <= 0.0f || viewHeight <= 0.0f)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    float width = viewWidth, height = viewHeight;
    // A 640x480 movie in a 480x320 view has the ratios 0.75 and 0.667: fit takes the smaller and
    // gives about 427x320, fill takes the larger and gives 480x360.
    const float fit = std::min(viewWidth / movieWidth, viewHeight / movieHeight);
    const float fill = std::max(viewWidth / movieWidth, viewHeight / movieHeight);
    switch (scalingMode)
    {
    case kMovieScalingNone:
        width = movieWidth;
        height = movieHeight;
        break;
    case kMovieScalingFill:
        break;
    case kMovieScalingAspectFill:
        width = movieWidth * fill;
        height = movieHeight * fill;
        break;
    default:
        width = movieWidth * fit;
        height = movieHeight * fit;
        break;
    }
    // Centres the result. A movie larger than the view gets a negative offset: 360 high in a view
    // of 320 starts at y = -20, so both edges are cut equally.
    return Rectf((viewWidth - width) * 0.5f, (viewHeight - height) * 0.5f, width, height);
}

MoviePlayerContext::MoviePlayerContext(const std::string& url, const float backgroundColor[4], int controlMode,
                                       int scalingMode, bool cancelOnTouch)
    : m_URL(url)
    , m_ControlMode(controlMode)
    , m_ScalingMode(scalingMode)
    , m_CancelOnTouch(cancelOnTouch)
{
    // The flag and the pause come before StartMovie, because a movie that cannot be opened runs
    // Finish inside this constructor. Set afterwards, they would leave the player paused with no
    // movie.
    gShellState->movie.playing = true;
    gSetPlayerPause(kPlayerStatePausedOrQuitting);
    for (int i = 0; i < 4; ++i)
        m_BackgroundColor[i] = backgroundColor[i];
    const double now = Now();
    m_StartTime = now;
    // With the last finish at 10.0 and a request at 10.3, 0.45 s of the gap remain, so the start
    // is set to 10.3 + 0.45 + 0.1 = 10.85 and Update opens the movie then.
    if (gShellState->movie.hasFinishTime && now - gShellState->movie.lastFinishTime < kGapSeconds)
        m_StartTime = now + (kGapSeconds - (now - gShellState->movie.lastFinishTime)) + kGapMarginSeconds;
    else
        StartMovie();
}

MoviePlayerContext::~MoviePlayerContext()
{
    Finish();
}

bool MoviePlayerContext::IsPlaying()
{
    return gShellState->movie.playing;
}

// Leaves the context finished and without a decoder, so callers must return at once after it.
void MoviePlayerContext::Fail(const std::string& reason)
{
    // What the platform's preload reports for a movie it cannot play.
    ReportLogMessageString("The movie could not be played: " + m_URL + " (" + reason + ")", 0, kLogSource, kLogLine,
                           kLogModeError, 0, 0);
    Finish();
}

void MoviePlayerContext::StartMovie()
{
    m_Started = true;
    // Replaces the scheduled time with the actual one, so a frame that comes late does not skip
    // the movie's beginning.
    m_StartTime = Now();
    const std::string path = LocalPath(m_URL);
    if (path.empty() || path.find("://") != std::string::npos)
    {
        Fail("only movie files can be played");
        return;
    }
    // Held locally until the file is open, so m_Decoder is either null or an opened decoder.
    std::unique_ptr<MovieDecoder> decoder(new MovieDecoder);
    std::string error;
    if (!decoder->OpenFile(path, error))
    {
        Fail(error);
        return;
    }
    // The picture is scaled to the texture's sides, for example 1280x720 to 1024x1024. Draw places
    // it by the movie's own size, which undoes the distortion.
    decoder->SetPictureSize(TextureSide(decoder->GetWidth()), TextureSide(decoder->GetHeight()));
    m_Decoder = std::move(decoder);
    StartSound();
    if (m_CancelOnTouch)
    {
        m_CancelViewShown = true;
        m_CancelViewShownTime = m_StartTime;
    }
}

// Sound is optional: each early return leaves m_Sound null, and the movie plays silently.
void MoviePlayerContext::StartSound()
{
    AudioManager* audio = GetAudioManagerPtr();
    AudioSystem* system = audio ? audio->GetSystem() : nullptr;
    if (!m_Decoder->HasAudio() || system == nullptr || !system->IsInitialized())
        return;
    std::shared_ptr<MovieSoundQueue> queue = std::make_shared<MovieSoundQueue>();
    AudioStreamInfo info;
    info.channels = 2;
    info.frequency = MovieDecoder::kAudioRate;
    info.decodeBufferSize = 4096;
    info.read = &ReadMovieSound;
    // The stream holds a plain pointer to the queue, so the queue must outlive the sound. m_Sound
    // keeps it alive, and StopSound releases the sound first.
    info.userData = queue.get();
    const uint32_t mode =
        kAudioModeOpenUser | kAudioModeCreateStream | kAudioModeSoftware | kAudioMode2D | kAudioModeLoopNormal;
    if (system->CreateStreamSound(info, mode, &queue->sound) != kAudioOK || queue->sound == nullptr)
        return;
    // Not the sources' groups: those are paused with the player.
    if (system->PlaySound(queue->sound, false, &queue->channel) != kAudioOK)
    {
        // m_Sound is not set yet, so StopSound would not release this sound later.
        queue->sound->Release();
        return;
    }
    queue->renderedUntil = Now();
    m_Sound = queue;
}

void MoviePlayerContext::StopSound()
{
    if (m_Sound == nullptr)
        return;
    // Channel, then sound, then queue: the read callback uses the queue for as long as the sound
    // can be mixed.
    m_Sound->channel.Stop();
    m_Sound->sound->Release();
    m_Sound.reset();
}

void MoviePlayerContext::Stop()
{
    Finish();
}

void MoviePlayerContext::Finish()
{
    if (m_Finished)
        return;
    // Set before the clean-up, so a call that comes back here during it returns at once.
    m_Finished = true;
    m_CancelViewShown = false;
    StopSound();
    m_Decoder.reset();
    if (m_TextureID != 0)
    {
        // Looked up by ID rather than kept as a pointer, so a texture that is already gone is
        // simply skipped.
        if (Object* texture = Object::InstanceIDToObject(m_TextureID))
            DestroySingleObject(texture);
        m_TextureID = 0;
    }
    // Done before the shell's state is asked for, so the player resumes even when that state no
    // longer exists.
    gSetPlayerPause(kPlayerStateRunning);
    // The shell's clean-up takes the full-screen movie with its record:
    // there is nothing left to note the finish in.
    ShellState* shell = gShellState.TryGet();
    if (shell == nullptr)
        return;
    // Failed movies come through here too, so a request right after a failure also waits out the
    // gap.
    shell->movie.lastFinishTime = Now();
    shell->movie.hasFinishTime = true;
    shell->movie.playing = false;
    SetRotationRefreshPending();
}

void MoviePlayerContext::Update()
{
    if (m_Finished)
        return;
    if (!m_Started)
    {
        if (Now() < m_StartTime)
            return;
        StartMovie();
        // StartMovie may have failed and left no decoder for Advance.
        if (m_Finished)
            return;
    }
    std::string error;
    // The position comes from the clock, not from a count of frames, so a slow frame rate does not
    // slow the movie down.
    const MovieDecoder::Status status = m_Decoder->Advance(Now() - m_StartTime, error);
    if (status == MovieDecoder::kFailed)
    {
        Fail(error);
        return;
    }
    if (status == MovieDecoder::kNewPicture)
    {
        ++m_Pictures;
        m_PictureChanged = true;
    }
    if (m_Sound)
    {
        std::vector<int16_t> samples;
        // Taken from the decoder before locking, so the mixer waits only for the append.
        m_Decoder->TakeAudio(samples);
        {
            std::lock_guard<std::mutex> hold(m_Sound->lock);
            m_Sound->samples.insert(m_Sound->samples.end(), samples.begin(), samples.end());
        }
        // Headless, the output is the loopback device, which mixes only when
        // asked: the paused player does not, so the movie's frames do.
        AudioSystem* system = GetAudioManagerPtr() ? GetAudioManager().GetSystem() : nullptr;
        if (system && system->IsLoopback())
        {
            int rate = 0, channels = 0;
            system->GetSoftwareFormat(&rate, &channels);
            const double now = Now();
            // At 24000 Hz, 0.02 s since the last render asks for 480 frames. A clock that has not
            // advanced, or a rate of 0, gives none, which also keeps the division below from a
            // zero rate.
            const size_t frames = size_t(std::max(0.0, now - m_Sound->renderedUntil) * rate);
            if (frames > 0)
            {
                system->Render(nullptr, frames);
                // Advances by the frames rendered instead of jumping to now, so the fraction cut
                // off above is carried into the next update.
                m_Sound->renderedUntil += double(frames) / double(rate);
            }
        }
    }
    // Comes after the sound step, which still needs the decoder and the queue that Finish frees.
    if (status == MovieDecoder::kEnded)
        Finish();
}

void MoviePlayerContext::TouchesEnded()
{
    // The flag is set only once a movie has opened with cancel-on-touch, so touches during a
    // scheduled wait do nothing.
    if (!m_CancelViewShown || m_Finished)
        return;
    if (Now() - m_CancelViewShownTime < kCancelGuardSeconds)
        return;
    m_CancelViewShown = false;
    Stop();
}

void MoviePlayerContext::Draw(int viewWidth, int viewHeight)
{
    if (m_Finished || viewWidth <= 0 || viewHeight <= 0)
        return;
    // Its destructor puts the GL state back on every return below.
    OverlayDrawing draw(viewWidth, viewHeight);
    draw.Fill(0.0f, 0.0f, float(viewWidth), float(viewHeight), m_BackgroundColor[0], m_BackgroundColor[1],
              m_BackgroundColor[2]);
    if (m_Pictures == 0 || m_Decoder == nullptr)
        return;
    // Null on the first picture, or if the texture was destroyed in the meantime. Either way a new
    // one is made and the current picture is uploaded again.
    Texture2D* texture = static_cast<Texture2D*>(Object::InstanceIDToObject(m_TextureID));
    const int width = m_Decoder->GetPictureWidth(), height = m_Decoder->GetPictureHeight();
    if (texture == nullptr)
    {
        texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID));
        if (texture == nullptr)
            return;
        texture->Reset();
        texture->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
        texture->SetObjectFlags(kHideAndDontSaveFlags);
        if (!texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1))
        {
            // m_TextureID is still unset here, so the next Draw tries again.
            DestroySingleObject(texture);
            return;
        }
        texture->SetAnisoLevel(0);
        m_TextureID = texture->GetInstanceID();
        m_PictureChanged = true;
    }
    if (m_PictureChanged)
    {
        // The decoder's rows run from the top, the texture's from the bottom.
        const std::vector<uint8_t>& picture = m_Decoder->GetPicture();
        const size_t row = size_t(width) * 4;
        uint8_t* pixels = texture->GetRawImageData();
        // The size check keeps the row copies inside the decoder's buffer. For a height of 512,
        // row 0 goes to row 511.
        if (picture.size() == row * size_t(height) && pixels != nullptr)
            for (int y = 0; y < height; ++y)
                std::memcpy(pixels + row * size_t(height - 1 - y), picture.data() + row * size_t(y), row);
        texture->UpdateImageDataDontTouchMipmap();
        m_PictureChanged = false;
    }
    const Rectf area = MovieRectInView(m_ScalingMode, float(m_Decoder->GetWidth()), float(m_Decoder->GetHeight()),
                                       float(viewWidth), float(viewHeight));
    draw.Picture(*texture, area.x, area.y, area.width, area.height);
}

void MoviePlayerContext::SetPlayerPauseFunction(void (*setPlayerPause)(int))
{
    gSetPlayerPause = setPlayerPause ? setPlayerPause : SetPlayerPause;
}

void MoviePlayerContext::ResetForNewRun()
{
    gShellState->movie.playing = false;
    // Clearing the time alone would not be enough: a finish at 0.0 would still delay a movie
    // requested in the clock's first 0.75 s.
    gShellState->movie.hasFinishTime = false;
    gShellState->movie.lastFinishTime = 0.0;
}

MoviePlayerContext& PlayFullScreenMovie(const std::string& url, const float backgroundColor[4], int controlMode,
                                        int scalingMode, bool cancelOnTouch)
{
    std::unique_ptr<MoviePlayerContext>& movie = gShellState->movie.fullScreen;
    // The old movie must finish before the new one is constructed. With a single reset its Finish
    // would run last, clearing the playing flag and resuming the player under the new movie. Its
    // finish time also makes the new movie wait out the gap.
    movie.reset();
    movie.reset(new MoviePlayerContext(url, backgroundColor, controlMode, scalingMode, cancelOnTouch));
    return *movie;
}

// The pointer is borrowed: it dangles once UpdateFullScreenMovie releases a finished movie or
// another one replaces it.
MoviePlayerContext* GetFullScreenMovie()
{
    return gShellState->movie.fullScreen.get();
}

void UpdateFullScreenMovie()
{
    std::unique_ptr<MoviePlayerContext>& movie = gShellState->movie.fullScreen;
    if (movie == nullptr)
        return;
    movie->Update();
    if (movie->IsFinished())
        movie.reset();
}

void DrawFullScreenMovie()
{
    MoviePlayerContext* movie = gShellState->movie.fullScreen.get();
    ScreenManager* screen = GetScreenManagerPtr();
    if (movie == nullptr || screen == nullptr)
        return;
    movie->Draw(screen->GetWidth(), screen->GetHeight());
}

bool FullScreenMovieTouchesEnded()
{
    MoviePlayerContext* movie = gShellState->movie.fullScreen.get();
    if (movie == nullptr || movie->IsFinished())
        return false;
    movie->TouchesEnded();
    // Also true for a touch that the context ignored, such as one within the first half second.
    return true;
}

void ReleaseFullScreenMovie()
{
    gShellState->movie.fullScreen.reset();
}

} // namespace Mirel
