#include "Classes/Movie/MovieDecoder.h"

#include "Classes/Movie/MovieLibraries.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace Mirel
{

struct MovieFileSource
{
    std::ifstream file;
};

struct MovieMemorySource
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

namespace
{
// Containers that movie files come in. Playlists and lists of other files
// (HLS, concat and the like) are left out: a movie is one file.
const char* const kMovieFormats = "mov,mp4,m4a,3gp,3g2,mj2,avi,matroska,webm,mpeg,mpegts,ogg,flv,h264,m4v";
constexpr int kIOBufferSize = 32 * 1024;
// Packets read for one call of Advance before it gives the frame back: a
// file of sound alone, or of packets no decoder takes, cannot hold the
// player in one frame.
constexpr int kPacketsPerAdvance = 512;
// Sound kept ahead of the caller at most (a stream whose sound runs far
// ahead of its pictures drops the excess).
constexpr size_t kMaxQueuedAudioSamples = size_t(MovieDecoder::kAudioRate) * 2 * 10;
// Decoding errors in a row after which the movie counts as undecodable.
constexpr int kMaxErrorsInARow = 64;
// The longest a picture is held before the next one (or the end): time
// stamps further apart are damaged ones, and would hold the player.
constexpr double kMaxPictureSeconds = 5.0;
// Time stamps this close to the time asked for are due (the caller's clock
// adds up frame times).
constexpr double kDueSlack = 1e-4;

std::string AVErrorText(const MovieLibraries* av, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av->av_strerror(code, text, sizeof(text));
    return text;
}

int ReadFile(void* opaque, uint8_t* buffer, int size)
{
    std::ifstream& file = static_cast<MovieFileSource*>(opaque)->file;
    file.read(reinterpret_cast<char*>(buffer), size);
    const std::streamsize got = file.gcount();
    if (got <= 0)
        return AVERROR_EOF;
    return int(got);
}

int64_t SeekFile(void* opaque, int64_t offset, int whence)
{
    std::ifstream& file = static_cast<MovieFileSource*>(opaque)->file;
    file.clear();
    if (whence & AVSEEK_SIZE)
    {
        const std::streampos here = file.tellg();
        file.seekg(0, std::ios::end);
        const std::streampos end = file.tellg();
        file.seekg(here);
        return int64_t(end);
    }
    const int from = whence & ~AVSEEK_FORCE;
    const std::ios::seekdir dir = from == SEEK_CUR ? std::ios::cur : from == SEEK_END ? std::ios::end : std::ios::beg;
    file.seekg(offset, dir);
    if (!file)
        return -1;
    return int64_t(file.tellg());
}

int ReadMemory(void* opaque, uint8_t* buffer, int size)
{
    MovieMemorySource& source = *static_cast<MovieMemorySource*>(opaque);
    const size_t left = source.size - source.position;
    if (left == 0)
        return AVERROR_EOF;
    const size_t count = std::min(left, size_t(size));
    std::memcpy(buffer, source.data + source.position, count);
    source.position += count;
    return int(count);
}

int64_t SeekMemory(void* opaque, int64_t offset, int whence)
{
    MovieMemorySource& source = *static_cast<MovieMemorySource*>(opaque);
    if (whence & AVSEEK_SIZE)
        return int64_t(source.size);
    const int from = whence & ~AVSEEK_FORCE;
    int64_t base = 0;
    if (from == SEEK_CUR)
        base = int64_t(source.position);
    else if (from == SEEK_END)
        base = int64_t(source.size);
    if (offset > INT64_MAX - base)
        return -1;
    const int64_t target = base + offset;
    if (target < 0 || uint64_t(target) > source.size)
        return -1;
    source.position = size_t(target);
    return target;
}

// The seconds of a frame's time stamp from the stream's start.
double FrameSeconds(const AVFrame* frame, const AVStream* stream, double fallback)
{
    const int64_t stamp = frame->best_effort_timestamp;
    if (stamp == AV_NOPTS_VALUE)
        return fallback;
    const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    const double seconds = double(stamp - start) * av_q2d(stream->time_base);
    return seconds == seconds ? seconds : fallback;
}
} // namespace

struct MovieDecoder::Impl
{
    // FFmpeg's functions, once a movie is opened.
    const MovieLibraries* av = nullptr;
    MovieFileSource file;
    MovieMemorySource memory;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* audioFrame = nullptr;

    int pictureWidth = 0, pictureHeight = 0;
    std::vector<uint8_t> picture;
    std::vector<int16_t> sound;

    // A decoded picture whose time has not come yet.
    bool pending = false;
    double pendingSeconds = 0.0;
    double lastSeconds = 0.0;
    double frameSeconds = 1.0 / 30.0;
    // The end of the last video packet read: a last picture that repeats
    // the one before may be stored as a packet the decoder shows nothing
    // for, yet the movie lasts until its end.
    double videoEndSeconds = 0.0;
    bool demuxerDone = false;
    bool videoDone = false;
    bool anyPicture = false;
    int errorsInARow = 0;

    ~Impl()
    {
        if (av == nullptr)
            return;
        av->avcodec_free_context(&video);
        av->avcodec_free_context(&audio);
        av->avformat_close_input(&format);
        if (io)
        {
            av->av_freep(&io->buffer);
            av->avio_context_free(&io);
        }
        av->sws_freeContext(scaler);
        av->swr_free(&resampler);
        av->av_packet_free(&packet);
        av->av_frame_free(&frame);
        av->av_frame_free(&audioFrame);
    }

    bool Open(void* opaque, int (*read)(void*, uint8_t*, int), int64_t (*seek)(void*, int64_t, int),
              std::string& error);
    bool OpenDecoder(int stream, AVCodecContext*& context, std::string& error);
    bool ConvertPicture(std::string& error);
    void DecodeAudio();
    bool ReadPacket(std::string& error);
    bool NextPicture(std::string& error);
};

bool MovieDecoder::Impl::Open(void* opaque, int (*read)(void*, uint8_t*, int), int64_t (*seek)(void*, int64_t, int),
                              std::string& error)
{
    av = LoadMovieLibraries(error);
    if (av == nullptr)
        return false;
    uint8_t* buffer = static_cast<uint8_t*>(av->av_malloc(kIOBufferSize));
    if (buffer == nullptr)
    {
        error = "out of memory";
        return false;
    }
    io = av->avio_alloc_context(buffer, kIOBufferSize, 0, opaque, read, nullptr, seek);
    format = av->avformat_alloc_context();
    packet = av->av_packet_alloc();
    frame = av->av_frame_alloc();
    audioFrame = av->av_frame_alloc();
    if (io == nullptr || format == nullptr || packet == nullptr || frame == nullptr || audioFrame == nullptr)
    {
        if (io == nullptr)
            av->av_free(buffer);
        error = "out of memory";
        return false;
    }
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The file is all there is: no demuxer may open another one by name.
    format->format_whitelist = av->av_strdup(kMovieFormats);
    format->protocol_whitelist = av->av_strdup("none");
    const int opened = av->avformat_open_input(&format, nullptr, nullptr, nullptr);
    if (opened < 0)
    {
        // A failed open frees the context (not the custom IO).
        format = nullptr;
        error = "not a movie file (" + AVErrorText(av, opened) + ")";
        return false;
    }
    const int found = av->avformat_find_stream_info(format, nullptr);
    if (found < 0)
    {
        error = "no streams found (" + AVErrorText(av, found) + ")";
        return false;
    }
    videoStream = av->av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoStream < 0)
    {
        error = "the file holds no video";
        return false;
    }
    const AVCodecParameters* parameters = format->streams[videoStream]->codecpar;
    if (parameters->width <= 0 || parameters->height <= 0 || parameters->width > kMaxSide ||
        parameters->height > kMaxSide)
    {
        error =
            "unsupported picture size " + std::to_string(parameters->width) + "x" + std::to_string(parameters->height);
        return false;
    }
    if (!OpenDecoder(videoStream, video, error))
        return false;
    const AVRational rate = av->av_guess_frame_rate(format, format->streams[videoStream], nullptr);
    if (rate.num > 0 && rate.den > 0 && av_q2d(rate) >= 1.0 && av_q2d(rate) <= 240.0)
        frameSeconds = 1.0 / av_q2d(rate);
    pictureWidth = parameters->width;
    pictureHeight = parameters->height;

    // The sound is optional: a movie whose sound cannot be decoded plays
    // silent.
    audioStream = av->av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, videoStream, nullptr, 0);
    std::string audioError;
    if (audioStream >= 0 && !OpenDecoder(audioStream, audio, audioError))
    {
        av->avcodec_free_context(&audio);
        audioStream = -1;
    }
    if (audio)
    {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout source;
        if (audio->ch_layout.nb_channels > 0 && av->av_channel_layout_check(&audio->ch_layout))
            av->av_channel_layout_copy(&source, &audio->ch_layout);
        else
            av->av_channel_layout_default(&source, 2);
        const bool made = av->swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, kAudioRate, &source,
                                                  audio->sample_fmt, audio->sample_rate, 0, nullptr) >= 0 &&
                          audio->sample_rate > 0 && av->swr_init(resampler) >= 0;
        av->av_channel_layout_uninit(&source);
        if (!made)
        {
            av->swr_free(&resampler);
            av->avcodec_free_context(&audio);
            audioStream = -1;
        }
    }
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (int(i) != videoStream && int(i) != audioStream)
            format->streams[i]->discard = AVDISCARD_ALL;
    return true;
}

bool MovieDecoder::Impl::OpenDecoder(int stream, AVCodecContext*& context, std::string& error)
{
    const AVCodecParameters* parameters = format->streams[stream]->codecpar;
    const AVCodec* codec = av->avcodec_find_decoder(parameters->codec_id);
    if (codec == nullptr)
    {
        error = std::string("no decoder for ") + av->avcodec_get_name(parameters->codec_id);
        return false;
    }
    context = av->avcodec_alloc_context3(codec);
    if (context == nullptr || av->avcodec_parameters_to_context(context, parameters) < 0)
    {
        error = "out of memory";
        return false;
    }
    // One thread: the player decodes on its main thread, a frame at a time.
    context->thread_count = 1;
    // A stream whose own headers claim larger pictures than the file's is
    // refused by the decoder before it allocates them.
    context->max_pixels = int64_t(MovieDecoder::kMaxSide) * MovieDecoder::kMaxSide;
    context->pkt_timebase = format->streams[stream]->time_base;
    const int opened = av->avcodec_open2(context, codec, nullptr);
    if (opened < 0)
    {
        error = std::string("the ") + codec->name + " decoder did not open (" + AVErrorText(av, opened) + ")";
        return false;
    }
    return true;
}

bool MovieDecoder::Impl::ConvertPicture(std::string& error)
{
    if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxSide || frame->height > kMaxSide)
    {
        error = "unsupported picture size " + std::to_string(frame->width) + "x" + std::to_string(frame->height);
        return false;
    }
    scaler = av->sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), pictureWidth,
                                      pictureHeight, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (scaler == nullptr)
    {
        error = "pictures of this format cannot be converted";
        return false;
    }
    picture.resize(size_t(pictureWidth) * size_t(pictureHeight) * 4);
    uint8_t* planes[4] = {picture.data(), nullptr, nullptr, nullptr};
    int strides[4] = {pictureWidth * 4, 0, 0, 0};
    av->sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    anyPicture = true;
    return true;
}

void MovieDecoder::Impl::DecodeAudio()
{
    while (av->avcodec_receive_frame(audio, audioFrame) == 0)
    {
        if (audioFrame->nb_samples <= 0 || audioFrame->sample_rate <= 0)
            continue;
        const int room = av->swr_get_out_samples(resampler, audioFrame->nb_samples);
        if (room <= 0)
            continue;
        std::vector<int16_t> out(size_t(room) * 2);
        uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(out.data())};
        const int made = av->swr_convert(
            resampler, outPlanes, room, const_cast<const uint8_t**>(audioFrame->extended_data), audioFrame->nb_samples);
        if (made <= 0)
            continue;
        const size_t count =
            std::min(size_t(made) * 2, kMaxQueuedAudioSamples - std::min(kMaxQueuedAudioSamples, sound.size()));
        sound.insert(sound.end(), out.begin(), out.begin() + count);
    }
}

// One packet to its decoder; false when there are no more (the decoders
// are then flushed) or reading failed.
bool MovieDecoder::Impl::ReadPacket(std::string& error)
{
    if (demuxerDone)
        return false;
    const int read = av->av_read_frame(format, packet);
    if (read < 0)
    {
        demuxerDone = true;
        av->avcodec_send_packet(video, nullptr);
        if (audio)
        {
            av->avcodec_send_packet(audio, nullptr);
            DecodeAudio();
        }
        if (read != AVERROR_EOF && !anyPicture)
            error = "the file could not be read (" + AVErrorText(av, read) + ")";
        return false;
    }
    if (packet->stream_index == videoStream)
    {
        const AVStream* stream = format->streams[videoStream];
        if (packet->pts != AV_NOPTS_VALUE && packet->duration >= 0)
        {
            const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
            const double end = double(packet->pts - start + packet->duration) * av_q2d(stream->time_base);
            if (end == end && end > videoEndSeconds)
                videoEndSeconds = end;
        }
        const int sent = av->avcodec_send_packet(video, packet);
        // A damaged packet is skipped; too many in a row end the movie.
        errorsInARow = sent < 0 && sent != AVERROR(EAGAIN) ? errorsInARow + 1 : 0;
    }
    else if (packet->stream_index == audioStream && audio)
    {
        if (av->avcodec_send_packet(audio, packet) >= 0)
            DecodeAudio();
    }
    av->av_packet_unref(packet);
    return true;
}

// The next decoded picture into `frame`; false at the end of the video.
bool MovieDecoder::Impl::NextPicture(std::string& error)
{
    for (int packets = 0; packets < kPacketsPerAdvance; ++packets)
    {
        const int received = av->avcodec_receive_frame(video, frame);
        if (received == 0)
        {
            errorsInARow = 0;
            return true;
        }
        if (received == AVERROR_EOF)
        {
            videoDone = true;
            return false;
        }
        if (received != AVERROR(EAGAIN) && ++errorsInARow > kMaxErrorsInARow)
        {
            error = "the video could not be decoded (" + AVErrorText(av, received) + ")";
            return false;
        }
        if (errorsInARow > kMaxErrorsInARow)
        {
            error = "the video could not be decoded";
            return false;
        }
        if (!ReadPacket(error) && demuxerDone)
        {
            if (!error.empty())
                return false;
            // The decoder was flushed: what it still holds comes next.
            continue;
        }
    }
    return false;
}

MovieDecoder::MovieDecoder()
    : m_Impl(new Impl)
{
}

MovieDecoder::~MovieDecoder() = default;

bool MovieDecoder::OpenFile(const std::string& path, std::string& error)
{
    m_Impl->file.file.open(path, std::ios::binary);
    if (!m_Impl->file.file)
    {
        error = "the file could not be opened";
        return false;
    }
    return m_Impl->Open(&m_Impl->file, ReadFile, SeekFile, error);
}

bool MovieDecoder::OpenMemory(const uint8_t* data, size_t size, std::string& error)
{
    m_Impl->memory.data = data;
    m_Impl->memory.size = data ? size : 0;
    return m_Impl->Open(&m_Impl->memory, ReadMemory, SeekMemory, error);
}

int MovieDecoder::GetWidth() const
{
    return m_Impl->video ? m_Impl->format->streams[m_Impl->videoStream]->codecpar->width : 0;
}

int MovieDecoder::GetHeight() const
{
    return m_Impl->video ? m_Impl->format->streams[m_Impl->videoStream]->codecpar->height : 0;
}

bool MovieDecoder::HasAudio() const
{
    return m_Impl->audio != nullptr;
}

void MovieDecoder::SetPictureSize(int width, int height)
{
    if (width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide)
    {
        m_Impl->pictureWidth = width;
        m_Impl->pictureHeight = height;
    }
}

int MovieDecoder::GetPictureWidth() const
{
    return m_Impl->pictureWidth;
}

int MovieDecoder::GetPictureHeight() const
{
    return m_Impl->pictureHeight;
}

MovieDecoder::Status MovieDecoder::Advance(double seconds, std::string& error)
{
    Impl& d = *m_Impl;
    if (d.video == nullptr)
    {
        error = "no movie is open";
        return kFailed;
    }
    bool shown = false;
    for (;;)
    {
        if (d.pending)
        {
            if (d.pendingSeconds > seconds + kDueSlack)
                break;
            d.pending = false;
            if (!d.ConvertPicture(error))
                return kFailed;
            d.lastSeconds = d.pendingSeconds;
            shown = true;
            continue;
        }
        if (d.videoDone)
            break;
        if (!d.NextPicture(error))
        {
            if (!error.empty())
                return kFailed;
            if (!d.videoDone)
                break; // more to read next time
            continue;
        }
        d.pendingSeconds = FrameSeconds(d.frame, d.format->streams[d.videoStream],
                                        d.anyPicture ? d.lastSeconds + d.frameSeconds : 0.0);
        // Pictures out of order or far back show at once, and damaged time
        // stamps far ahead a picture's time later.
        if (d.pendingSeconds < d.lastSeconds)
            d.pendingSeconds = d.lastSeconds;
        if (d.pendingSeconds > d.lastSeconds + kMaxPictureSeconds)
            d.pendingSeconds = d.lastSeconds + d.frameSeconds;
        d.pending = true;
    }
    if (d.videoDone && !d.pending)
    {
        if (!d.anyPicture)
        {
            error = "the video holds no picture that could be decoded";
            return kFailed;
        }
        const double pictureEnd = d.lastSeconds + d.frameSeconds;
        const double end = std::max(pictureEnd, std::min(d.videoEndSeconds, d.lastSeconds + kMaxPictureSeconds));
        if (seconds + kDueSlack >= end)
            return kEnded;
    }
    return shown ? kNewPicture : kSamePicture;
}

const std::vector<uint8_t>& MovieDecoder::GetPicture() const
{
    return m_Impl->picture;
}

void MovieDecoder::TakeAudio(std::vector<int16_t>& out)
{
    out.insert(out.end(), m_Impl->sound.begin(), m_Impl->sound.end());
    m_Impl->sound.clear();
}

} // namespace Mirel
