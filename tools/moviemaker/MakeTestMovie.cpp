// Writes a small movie for the player's tests, made from nothing outside:
// an MPEG-4 file whose first half of pictures is red above blue and the
// rest white, and whose sound is a 440 Hz tone, encoded with FFmpeg's own
// encoders.
//
// Usage: make-test-movie OUTPUT [--size WxH] [--seconds S] [--fps N] [--no-video] [--no-audio]

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

struct Colour
{
    uint8_t y, u, v;
};
constexpr Colour kRed = {81, 90, 240};
constexpr Colour kBlue = {41, 240, 110};
constexpr Colour kWhite = {235, 128, 128};

struct Options
{
    std::string output;
    int width = 64, height = 48;
    double seconds = 1.0;
    int fps = 10;
    bool video = true, audio = true;
};

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "make-test-movie: %s\n", what.c_str());
    std::exit(1);
}

void Check(int result, const char* what)
{
    if (result < 0)
    {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(result, text, sizeof(text));
        Fail(std::string(what) + ": " + text);
    }
}

// The stream belongs to the format context, while main frees the codec context. Both stay null for
// a track that is switched off.
struct Encoder
{
    AVCodecContext* context = nullptr;
    AVStream* stream = nullptr;
};

// Sends one frame, or null to flush, and writes every packet the encoder has ready. An encoder may
// hold frames back, so one call can write no packet or several.
void Drain(AVFormatContext* format, Encoder& encoder, AVFrame* frame)
{
    Check(avcodec_send_frame(encoder.context, frame), "encoding");
    AVPacket* packet = av_packet_alloc();
    for (;;)
    {
        const int got = avcodec_receive_packet(encoder.context, packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            break;
        Check(got, "encoding");
        // Packets come in the encoder's time units and the muxer may have chosen others for the
        // stream: picture 3 at 1/10 s becomes 3072 if the stream counts in 1/10240 s.
        av_packet_rescale_ts(packet, encoder.context->time_base, encoder.stream->time_base);
        packet->stream_index = encoder.stream->index;
        Check(av_interleaved_write_frame(format, packet), "writing");
    }
    av_packet_free(&packet);
}

// Only allocates the context; it stays unopened so that main can set size, rate and format first,
// and Finish then opens it.
Encoder OpenEncoder(AVFormatContext* format, AVCodecID id)
{
    const AVCodec* codec = avcodec_find_encoder(id);
    if (codec == nullptr)
        Fail(std::string("no encoder for ") + avcodec_get_name(id));
    Encoder encoder;
    encoder.stream = avformat_new_stream(format, nullptr);
    encoder.context = avcodec_alloc_context3(codec);
    if (encoder.stream == nullptr || encoder.context == nullptr)
        Fail("out of memory");
    return encoder;
}

// The header flag must be set before the encoder opens, since it decides where the codec's setup
// data goes. The parameters are copied afterwards, when opening has filled that data in.
void Finish(AVFormatContext* format, Encoder& encoder)
{
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        encoder.context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(encoder.context, encoder.context->codec, nullptr), "opening the encoder");
    Check(avcodec_parameters_from_context(encoder.stream->codecpar, encoder.context), "stream parameters");
    encoder.stream->time_base = encoder.context->time_base;
}

} // namespace

int main(int argc, char** argv)
{
    av_log_set_level(AV_LOG_ERROR);
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string
        {
            if (i + 1 >= argc)
                Fail(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--size")
        {
            // Both sides must be even because 4:2:0 chroma planes have half the width and half the
            // height.
            if (std::sscanf(value().c_str(), "%dx%d", &options.width, &options.height) != 2 || options.width < 16 ||
                options.height < 16 || options.width > 1024 || options.height > 1024 || options.width % 2 ||
                options.height % 2)
                Fail("--size takes WxH, even, 16 to 1024");
        }
        else if (arg == "--seconds")
            options.seconds = std::atof(value().c_str());
        else if (arg == "--fps")
            options.fps = std::atoi(value().c_str());
        else if (arg == "--no-video")
            options.video = false;
        else if (arg == "--no-audio")
            options.audio = false;
        else if (options.output.empty() && arg[0] != '-')
            options.output = arg;
        else
            Fail("unknown argument " + arg);
    }
    // atof and atoi return 0 for text that isn't a number, so such values end here as well.
    if (options.output.empty() || options.seconds <= 0.0 || options.seconds > 60.0 || options.fps < 1 ||
        options.fps > 60 || (!options.video && !options.audio))
        Fail("usage: make-test-movie OUTPUT [--size WxH] [--seconds S] [--fps N] [--no-video] [--no-audio]");

    AVFormatContext* format = nullptr;
    Check(avformat_alloc_output_context2(&format, nullptr, "mp4", options.output.c_str()), "the output");
    av_dict_set(&format->metadata, "title", "Vexil test movie", 0);
    // Stable bytes from one run to the next.
    format->flags |= AVFMT_FLAG_BITEXACT;

    Encoder video, audio;
    if (options.video)
    {
        video = OpenEncoder(format, AV_CODEC_ID_MPEG4);
        video.context->width = options.width;
        video.context->height = options.height;
        // One tick per picture, so a picture's pts is simply its index.
        video.context->time_base = AVRational{1, options.fps};
        video.context->framerate = AVRational{options.fps, 1};
        video.context->pix_fmt = AV_PIX_FMT_YUV420P;
        video.context->gop_size = options.fps;
        video.context->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_QSCALE;
        // With the QSCALE flag set, this fixes the quantiser at 2 in place of aiming at a bit
        // rate.
        video.context->global_quality = FF_QP2LAMBDA * 2;
        Finish(format, video);
    }
    if (options.audio)
    {
        audio = OpenEncoder(format, AV_CODEC_ID_AAC);
        audio.context->sample_rate = 44100;
        audio.context->sample_fmt = AV_SAMPLE_FMT_FLTP;
        av_channel_layout_default(&audio.context->ch_layout, 2);
        audio.context->bit_rate = 96000;
        audio.context->time_base = AVRational{1, 44100};
        audio.context->flags |= AV_CODEC_FLAG_BITEXACT;
        Finish(format, audio);
    }
    // The output file is opened only after the encoders are set up, so a failure there leaves an
    // existing file untouched. The header needs all streams and must come before the first packet.
    Check(avio_open(&format->pb, options.output.c_str(), AVIO_FLAG_WRITE), "opening the output");
    Check(avformat_write_header(format, nullptr), "writing the header");

    // At least one picture: 0.04 s at 10 fps rounds to 0 and is raised to 1.
    const int frames = std::max(1, int(std::lround(options.seconds * options.fps)));
    const int64_t samples = int64_t(std::llround(options.seconds * 44100.0));
    AVFrame* picture = av_frame_alloc();
    AVFrame* sound = av_frame_alloc();
    int64_t soundDone = 0;
    // One turn more than there are pictures: the last one only writes the rest of the sound.
    for (int f = 0; f <= frames; ++f)
    {
        // The sound up to this picture's time, then the picture.
        const int64_t soundUntil = f == frames ? samples : std::min<int64_t>(samples, int64_t(f) * 44100 / options.fps);
        // Sound goes out in whole encoder blocks and may run ahead of the picture. With blocks of
        // 1024 and 10 fps, picture 1 needs 4410 samples and gets 5 blocks, 5120.
        while (options.audio && soundDone < soundUntil)
        {
            sound->nb_samples = audio.context->frame_size;
            sound->format = AV_SAMPLE_FMT_FLTP;
            sound->sample_rate = 44100;
            av_channel_layout_default(&sound->ch_layout, 2);
            Check(av_frame_get_buffer(sound, 0), "sound memory");
            for (int i = 0; i < sound->nb_samples; ++i)
            {
                // Counted from the start of the movie, so the wave runs on across blocks without a
                // jump. Past the end the last block is filled with silence: for 1 s, 44 blocks of
                // 1024 hold 45056 samples, of which 956 are zero.
                const int64_t n = soundDone + i;
                const float value = n < samples ? 0.5f * std::sin(2.0 * M_PI * 440.0 * double(n) / 44100.0) : 0.0f;
                reinterpret_cast<float*>(sound->data[0])[i] = value;
                reinterpret_cast<float*>(sound->data[1])[i] = value;
            }
            sound->pts = soundDone;
            soundDone += sound->nb_samples;
            Drain(format, audio, sound);
            // Releases the buffer and clears the fields, which is why each round sets them again;
            // the encoder keeps its own reference if it still needs the samples.
            av_frame_unref(sound);
        }
        if (f == frames || !options.video)
            continue;
        picture->width = options.width;
        picture->height = options.height;
        picture->format = AV_PIX_FMT_YUV420P;
        Check(av_frame_get_buffer(picture, 0), "picture memory");
        // The first half of the pictures red above blue, the rest white
        // (BT.601 limited range).
        const bool split = f < (frames + 1) / 2;
        // Of 3 pictures, 0 and 1 are split and 2 is white; a single picture is split.
        for (int row = 0; row < options.height; ++row)
        {
            const bool top = row < options.height / 2;
            const Colour c = !split ? kWhite : top ? kRed : kBlue;
            std::memset(picture->data[0] + row * picture->linesize[0], c.y, size_t(options.width));
            // One chroma row serves two luma rows, so it is written on even rows only: luma row 10
            // fills chroma row 5.
            if (row % 2 == 0)
            {
                std::memset(picture->data[1] + (row / 2) * picture->linesize[1], c.u, size_t(options.width / 2));
                std::memset(picture->data[2] + (row / 2) * picture->linesize[2], c.v, size_t(options.width / 2));
            }
        }
        picture->pts = f;
        Drain(format, video, picture);
        av_frame_unref(picture);
    }
    // A null frame makes the encoder give up the pictures it still holds; this has to happen
    // before the trailer.
    if (options.video)
        Drain(format, video, nullptr);
    if (options.audio)
        Drain(format, audio, nullptr);
    // The trailer completes the index that an MP4 player needs, so the output must still be open
    // here.
    Check(av_write_trailer(format), "writing the trailer");
    av_frame_free(&picture);
    av_frame_free(&sound);
    avcodec_free_context(&video.context);
    avcodec_free_context(&audio.context);
    avio_closep(&format->pb);
    avformat_free_context(format);
    return 0;
}
