/*
 * Tests audio clips whose data comes from a WWW download, with a local HTTP server that decides
 * how much of the file has arrived. A script sends the first part of a body and stops at a gate;
 * the test pumps the downloads until that part is in, checks the clip or its file callbacks, then
 * opens the gate and pumps to the end. One group calls the open, read, seek and close callbacks
 * directly, the others play the clip through a source and measure the rendered mix. Downloads
 * advance when Pump calls UpdateWWWDownloads, so waiting without it would not bring the next
 * state.
 */
#include "AudioTestFixture.h"

#include "Runtime/Audio/DownloadReadState.h"
#include "Runtime/WebStream/WWW.h"
#include "support/HttpTestServer.h"
#include "support/LogCapture.h"

#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace Mirel
{

namespace
{

// Drives the downloads until the condition holds (at most a minute).
template <class Condition>
bool Pump(Condition condition)
{
    // The steady clock can't be set back or forward, so a change of the system time neither
    // shortens nor extends the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition())
    {
        // The condition is tested before the deadline, so one that already holds returns true
        // without driving any download.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        UpdateWWWDownloads();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string Text(const std::vector<uint8_t>& bytes, size_t from = 0, size_t to = std::string::npos)
{
    // The argument to is an end position, whereas substr takes a count, hence the subtraction.
    // npos is passed on as it is and means the rest of the data.
    const std::string all(bytes.begin(), bytes.end());
    return all.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// A reply of the whole body's length that sends the first part of the body,
// waits for gate 1, then sends the rest.
HttpTestScript InTwoParts(const std::string& body, size_t first, bool withLength = true)
{
    const std::string whole = HttpTestResponse(200, body, "", withLength);
    // The parameter first counts bytes of the body only. Adding the length of the response head
    // makes the first step send the complete head as well: with a body of 4000 and first = 1000,
    // the client sees 1000 bytes of a 4000-byte file.
    const size_t head = whole.size() - body.size();
    return {HttpTestStep::Send(whole.substr(0, head + first)), HttpTestStep::WaitGate(1),
            HttpTestStep::Send(whole.substr(head + first))};
}

class AudioDownloadClipTest : public AudioTest
{
protected:
    void TearDown() override
    {
        // The audio side is torn down first, while the fixture still holds its references, so no
        // download can go away under a clip or stream that is being destroyed.
        AudioTest::TearDown();
        for (WWW* download : m_Downloads)
            download->Release();
        UpdateWWWDownloads();
    }

    WWW* Download(const std::string& url)
    {
        WWW* download = WWW::Create(url.c_str(), nullptr, 0, {}, false, 0);
        // This reference is the one that TearDown releases. It keeps the pointer valid for the
        // whole test, even after a clip has let the download go.
        download->Retain();
        m_Downloads.push_back(download);
        return download;
    }

    AudioClip* DownloadClip(WWW* download, bool streamWhileDownloading, bool is3D = false)
    {
        // The clip starts with no data of its own; what it plays comes from the download attached
        // on the next line.
        AudioClip* clip = MakeClip({}, is3D);
        clip->SetDownload(download, streamWhileDownloading);
        return clip;
    }

    std::vector<WWW*> m_Downloads;
};

TEST_F(AudioDownloadClipTest, FileCallbacksReadWhatHasArrived)
{
    const std::string body(4000, 'b');
    HttpTestServer server([&](const HttpTestRequest&) { return InTwoParts(body, 1000); });
    WWW* download = Download(server.Url("/clip.wav"));
    AudioClip* clip = DownloadClip(download, false);
    uint32_t size = 0;
    void* handle = nullptr;
    void* state = nullptr;
    EXPECT_EQ(kAudioErrNotReady, DownloadFileOpen(clip, &size, &handle, &state)) << "nothing has arrived";
    ASSERT_TRUE(Pump([&] { return download->GetPartialSize() == 1000; }));

    ASSERT_EQ(kAudioOK, DownloadFileOpen(clip, &size, &handle, &state));
    EXPECT_FLOAT_EQ(0.25f, download->GetProgress());
    // The size is worked out from progress, 1000 / 0.25 = 4000, so the callback reports the full
    // file long before it has arrived.
    EXPECT_EQ(4000u, size) << "1000 bytes at a quarter of the download";
    EXPECT_EQ(download, handle);

    char buffer[600] = {};
    uint32_t read = 0;
    // Three reads in a row use up the 1000 bytes received: 600, then the remaining 400 with an
    // end-of-file result, then none.
    EXPECT_EQ(kAudioOK, DownloadFileRead(handle, buffer, 600, &read, state));
    EXPECT_EQ(600u, read);
    EXPECT_EQ(std::string(600, 'b'), std::string(buffer, 600));
    EXPECT_EQ(kAudioErrFileEOF, DownloadFileRead(handle, buffer, 600, &read, state));
    EXPECT_EQ(400u, read) << "a short read gives what there was";
    EXPECT_EQ(kAudioErrFileEOF, DownloadFileRead(handle, buffer, 10, &read, state));
    EXPECT_EQ(0u, read) << "at the received end";

    // Seeking is limited by the file size and not by what has arrived. A read at position 4000
    // with 1000 bytes present gives "not ready", unlike a read exactly at the received end, which
    // gives end of file.
    EXPECT_EQ(kAudioOK, DownloadFileSeek(handle, 4000, state)) << "to the file size";
    EXPECT_EQ(kAudioErrFileCouldNotSeek, DownloadFileSeek(handle, 4001, state)) << "beyond it";
    EXPECT_EQ(kAudioErrNotReady, DownloadFileRead(handle, buffer, 10, &read, state)) << "beyond what arrived";
    EXPECT_EQ(kAudioOK, DownloadFileSeek(handle, 0, state));
    {
        // The kit seeks on its own threads while it holds its lock, and an
        // object's destruction holds the object registry's lock while it
        // stops its sounds (which takes the kit's): a seek that waited on
        // the registry could deadlock the two.
        Object::LockObjectMap();
        // The seek has to run on another thread, since the lock is held by this one and a wait for
        // it would only show from outside.
        std::future<AudioResult> seek =
            std::async(std::launch::async, [&] { return DownloadFileSeek(handle, 0, state); });
        const bool returned = seek.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        // The lock is released before the result is checked. A seek that did wait for it can then
        // finish, and get() below returns instead of hanging the test.
        Object::UnlockObjectMap();
        EXPECT_TRUE(returned) << "a seek waited for the object registry";
        EXPECT_EQ(kAudioOK, seek.get());
    }
    clip->SetDownload(download, true);
    EXPECT_EQ(kAudioErrFileCouldNotSeek, DownloadFileSeek(handle, 0, state)) << "streaming while downloading";

    // The stream holds its own reference: the clip may let go first; its
    // stream can no longer seek.
    clip->SetDownload(nullptr, false);
    // Letting go clears the link in both directions: the download no longer names the clip, which
    // is how a later seek finds out.
    EXPECT_EQ(nullptr, download->GetAudioClip());
    EXPECT_EQ(kAudioErrFileCouldNotSeek, DownloadFileSeek(handle, 0, state)) << "the clip let go";
    server.OpenGate(1);
    ASSERT_TRUE(Pump([&] { return download->IsDone(); }));
    // The last successful seek went to 0, and the refused ones don't stop the stream from reading.
    // With the whole file present, 600 bytes are a full read again.
    EXPECT_EQ(kAudioOK, DownloadFileRead(handle, buffer, 600, &read, state));
    EXPECT_EQ(kAudioOK, DownloadFileClose(handle, state));
    EXPECT_EQ(kAudioErrInvalidParam, DownloadFileRead(nullptr, buffer, 1, &read, nullptr));
    EXPECT_EQ(kAudioErrInvalidParam, DownloadFileOpen(nullptr, &size, &handle, &state));
}

TEST_F(AudioDownloadClipTest, UnknownLengthGivesTheLargestSize)
{
    HttpTestServer server([&](const HttpTestRequest&) { return InTwoParts("0123456789", 5, false); });
    WWW* download = Download(server.Url("/clip.wav"));
    AudioClip* clip = DownloadClip(download, true);
    ASSERT_TRUE(Pump([&] { return download->GetPartialSize() == 5; }));
    // Five bytes have arrived, but without a length the progress stays 0. The size can't be found
    // by dividing by it, so open reports the largest 32-bit value.
    EXPECT_EQ(0.0f, download->GetProgress());
    uint32_t size = 0;
    void* handle = nullptr;
    void* state = nullptr;
    ASSERT_EQ(kAudioOK, DownloadFileOpen(clip, &size, &handle, &state));
    EXPECT_EQ(4294967295u, size);
    DownloadFileClose(handle, state);
    server.OpenGate(1);
}

TEST_F(AudioDownloadClipTest, CompleteDownloadPlaysAndPlaysAgain)
{
    const std::vector<uint8_t> wav = MakeSineWav(1000, kRate, kRate / 4, 0.5);
    // All but the last 100 bytes arrive at first, so the clip is refused for being incomplete even
    // though nearly all samples are there.
    HttpTestServer server([&](const HttpTestRequest&) { return InTwoParts(Text(wav), wav.size() - 100); });
    WWW* download = Download(server.Url("/tone.wav"));
    AudioClip* clip = DownloadClip(download, false);
    AudioSource* source = MakeSource(clip);
    ASSERT_TRUE(Pump([&] { return download->GetPartialSize() == int(wav.size() - 100); }));

    // Not complete, not streaming: no sound, and the next play asks again.
    EXPECT_FALSE(clip->PrepareForPlay());
    // The state is 3 while the clip can't be prepared and 0 after the play that follows the
    // complete download.
    EXPECT_EQ(3, clip->GetLoadState());
    source->Play();
    manager->Update();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_LT(MixRms(Render(4096), 0), 1e-4);

    server.OpenGate(1);
    ASSERT_TRUE(Pump([&] { return download->IsDone(); }));
    source->Play();
    manager->Update();
    EXPECT_EQ(0, clip->GetLoadState());
    EXPECT_EQ(44100, clip->GetFrequency());
    EXPECT_NEAR(0.25f, clip->GetLength(), 1e-4f);
    EXPECT_GT(MixRms(Render(4096), 0), 0.1);
    // A quarter of a second is the length of the whole tone. Together with the 4096 frames already
    // rendered this runs past its end, and the next Update sees the source as stopped.
    Render(kRate / 4);
    manager->Update();
    EXPECT_FALSE(source->IsPlaying()) << "the stream ended with the file";

    // The pooled stream is played again from its first sample.
    source->Play();
    manager->Update();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_GT(MixRms(Render(4096), 0), 0.1);
}

TEST_F(AudioDownloadClipTest, SlowDownloadStreamedWhileArrivingSoundsOnceItsBytesCame)
{
    const std::vector<uint8_t> wav = MakeSineWav(1000, kRate, kRate / 2, 0.5);
    const size_t header = 44;
    // For /early.wav only the 44-byte header comes before the gate, so the format is known but
    // there is not one sample.
    HttpTestServer server([&](const HttpTestRequest& request)
                          { return InTwoParts(Text(wav), request.target == "/early.wav" ? header : 5000); });

    // 99% of the file has arrived, but the clip waits for all of it.
    const std::vector<uint8_t> nearly = MakeSineWav(1000, kRate, 4378, 0.5); // 8800 bytes
    // 4378 samples of two bytes plus the header of 44 make 8800 bytes, and 8712 of them are 99%.
    HttpTestServer nearlyServer([&](const HttpTestRequest&) { return InTwoParts(Text(nearly), 8712); });
    WWW* waiting = Download(nearlyServer.Url("/nearly.wav"));
    AudioSource* patient = MakeSource(DownloadClip(waiting, false));
    ASSERT_TRUE(Pump([&] { return waiting->GetPartialSize() == 8712; }));
    EXPECT_FLOAT_EQ(0.99f, waiting->GetProgress());
    patient->Play();
    manager->Update();
    EXPECT_FALSE(patient->IsPlaying());
    EXPECT_EQ(nullptr, patient->GetAudioClip()->GetSound());
    EXPECT_LT(MixRms(Render(4096), 0), 1e-4) << "no sound short of the whole file";
    // The source is stopped before its download is allowed to finish, so that it can't add sound
    // to the mixes measured below.
    patient->Stop();
    nearlyServer.OpenGate(1);

    // Streaming while downloading: the stream opens as soon as the header
    // is there and sounds as the samples come.
    WWW* download = Download(server.Url("/early.wav"));
    AudioClip* clip = DownloadClip(download, true);
    AudioSource* source = MakeSource(clip);
    ASSERT_TRUE(Pump([&] { return download->GetPartialSize() == int(header); }));
    ASSERT_TRUE(clip->PrepareForPlay());
    source->Play();
    manager->Update();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_LT(MixRms(Render(4096), 0), 1e-4) << "the samples have not arrived";
    server.OpenGate(1);
    ASSERT_TRUE(Pump([&] { return download->IsDone(); }));
    // A twentieth of a second is rendered and dropped first, so the level is measured after the
    // late samples have had time to reach the mix.
    Render(kRate / 20);
    EXPECT_GT(MixRms(Render(4096), 0), 0.1) << "the tone once its bytes arrived";
    EXPECT_EQ(0u, clip->GetStreamPoolSize()) << "its streams are not pooled";

    // Every play opens a stream of its own from the start.
    source->Play();
    manager->Update();
    EXPECT_GT(MixRms(Render(4096), 0), 0.1);
}

TEST_F(AudioDownloadClipTest, DamagedDownloadGivesNoSoundAndSaysSo)
{
    const std::vector<uint8_t> wav = MakeSineWav(1000, kRate, 1000, 0.5);
    struct Case
    {
        const char* path;
        std::string body;
    };
    // The first body ends inside the 44-byte header, the second after 456 of the 2000 sample
    // bytes, and the third is no WAV at all. Each is sent as a finished reply, so the download
    // itself completes and only the content is damaged.
    const Case cases[] = {
        {"/cut-in-header.wav", Text(wav, 0, 30)},
        {"/cut-in-samples.wav", Text(wav, 0, 500)},
        {"/text.wav", std::string(200, 'x')},
    };
    HttpTestServer server(
        [&](const HttpTestRequest& request)
        {
            for (const Case& c : cases)
                if (request.target == c.path)
                    return HttpTestScript{HttpTestStep::Send(HttpTestResponse(200, c.body))};
            return HttpTestScript{HttpTestStep::Send(HttpTestResponse(404, ""))};
        });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        WWW* download = Download(server.Url(c.path));
        ASSERT_TRUE(Pump([&] { return download->IsDone(); }));
        AudioSource* source = MakeSource(DownloadClip(download, false));
        // The capture starts after the download is done and the clip is attached, so the single
        // expected message belongs to the attempt to play.
        LogCapture log;
        source->Play();
        manager->Update();
        EXPECT_FALSE(source->IsPlaying());
        ASSERT_EQ(1u, log.Messages().size());
        EXPECT_NE(std::string::npos, log.Messages()[0].message.find("could not be made into a sound"));
        EXPECT_LT(MixRms(Render(2048), 0), 1e-4);
    }
}

} // namespace

} // namespace Mirel
