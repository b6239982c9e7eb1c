// The stored forms of the audio classes: field names, types and flags in
// order, and a source's and a clip's bytes read back as written.

#include "AudioTestFixture.h"
#include "support/LogCapture.h"
#include "support/TransferRoundTrip.h"

#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogDataObjectScope.h"

namespace Mirel
{

namespace
{

// The align flag as decimal text, because the expected entries below are strings of the form
// name:type:flags.
const std::string kAlign = std::to_string(kAlignBytesFlag);

// Compares the type tree of each class with a fixed list. Renaming, reordering, retyping or
// re-flagging a stored field fails here, and so does a changed version of the source or the clip.
TEST_F(AudioTest, StoredFormsOfTheAudioClasses)
{
    TypeTree managerTree;
    BuildTypeTree(*manager, managerTree);
    EXPECT_EQ((std::vector<std::string>{"Base:GlobalGameManager:0", "m_Volume:float:2048", "m_SpeedOfSound:float:0",
                                        "Doppler Factor:float:0", "Default Speaker Mode:int:0", "Rolloff Scale:float:0",
                                        "m_DSPBufferSize:int:0"}),
              TypeTreeFields(managerTree))
        << managerTree.DebugString();

    AudioSource* source = MakeSource(nullptr);
    TypeTree sourceTree;
    BuildTypeTree(*source, sourceTree);
    EXPECT_EQ(2, sourceTree.m_Version);
    // After the behaviour's own fields (the game object and the switch).
    std::vector<std::string> sourceFields = TypeTreeFields(sourceTree);
    // An assertion, not an expectation, because the next lines index and erase the first two
    // entries.
    ASSERT_GT(sourceFields.size(), 2u);
    // Compares the nine characters of the name only, leaving the type and flags of the switch
    // open.
    EXPECT_EQ("m_Enabled", sourceFields[1].substr(0, 9));
    sourceFields.erase(sourceFields.begin(), sourceFields.begin() + 2);
    // The align flag sits on the last bool before a wider field: m_PlayOnAwake stands alone, while
    // Loop has none because Mute follows it and carries the flag for both.
    EXPECT_EQ((std::vector<std::string>{
                  "m_audioClip:PPtr<AudioClip>:2", "m_PlayOnAwake:bool:" + std::to_string(0x800 | kAlignBytesFlag),
                  "m_Volume:float:0", "m_Pitch:float:0", "Loop:bool:0", "Mute:bool:" + kAlign, "Priority:int:0",
                  "DopplerLevel:float:0", "MinDistance:float:0", "MaxDistance:float:0", "Pan2D:float:0",
                  "rolloffMode:int:0", "BypassEffects:bool:" + kAlign, "rolloffCustomCurve:AnimationCurve:0",
                  "panLevelCustomCurve:AnimationCurve:0", "spreadCustomCurve:AnimationCurve:0"}),
              sourceFields)
        << sourceTree.DebugString();

    // No bytes are needed, as the tree describes the fields and not their contents; m_AudioData is
    // listed even when empty.
    AudioClip* clip = MakeClip({});
    TypeTree clipTree;
    BuildTypeTree(*clip, clipTree);
    EXPECT_EQ(3, clipTree.m_Version);
    EXPECT_EQ((std::vector<std::string>{"m_Name:string:1", "m_Format:int:16", "m_Type:int:16", "m_3D:bool:16",
                                        "m_UseHardware:bool:" + std::to_string(16 | kAlignBytesFlag), "m_Stream:int:16",
                                        "m_AudioData:vector:0"}),
              TypeTreeFields(clipTree))
        << clipTree.DebugString();
}

// Writes an object, reads the bytes into a second one and compares the two. Some fields are
// checked by value so that a failure names the field.
TEST_F(AudioTest, SourceAndClipReadBackAsWritten)
{
    AudioSource* source = MakeSource(nullptr);
    source->m_Volume = 0.25f;
    source->m_Loop = true;
    source->m_Priority = 7;
    source->m_RolloffMode = kRolloffCustom;
    AnimationCurve::Keyframe keys[2] = {AnimationCurve::Keyframe(0, 1), AnimationCurve::Keyframe(10, 0)};
    source->m_RolloffCustomCurve.Assign(keys, keys + 2);
    const std::vector<unsigned char> bytes = WriteObjectBytes(*source);
    AudioSource* copy = MakeSource(nullptr);
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    EXPECT_EQ(0.25f, copy->m_Volume);
    EXPECT_TRUE(copy->m_Loop);
    EXPECT_EQ(7, copy->m_Priority);
    EXPECT_EQ(2, copy->m_RolloffCustomCurve.GetKeyCount());
    // The pan-level curve was not touched by the test; its single key has to survive the trip as
    // well.
    EXPECT_EQ(1, copy->m_PanLevelCustomCurve.GetKeyCount());
    // Writing the copy again and comparing all bytes also covers the fields that are not checked
    // one by one.
    EXPECT_EQ(bytes, WriteObjectBytes(*copy));

    // Built without MakeClip, so the test never awakes either clip and the bytes are only stored
    // and compared, not played. Both are unknown to the fixture and are destroyed below.
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID));
    clip->m_Type = AudioClip::kTypeWAV;
    clip->m_Stream = 1;
    clip->SetAudioData(MakeSineWav(440, kRate, 33));
    const std::vector<unsigned char> clipBytes = WriteObjectBytes(*clip);
    AudioClip* clipCopy = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID));
    ASSERT_TRUE(ReadObjectBytes(*clipCopy, clipBytes));
    EXPECT_EQ(clip->GetAudioData(), clipCopy->GetAudioData());
    EXPECT_EQ(1, clipCopy->m_Stream);
    DestroySingleObject(clip);
    DestroySingleObject(clipCopy);
}

// CheckConsistency brings stored values back into range: volume 4 becomes 1, pitch -9 becomes -3,
// priority -3 becomes 0 and Doppler level 11 becomes 5.
TEST_F(AudioTest, RepairAfterLoadClampsTheFields)
{
    AudioSource* source = MakeSource(nullptr);
    source->m_Volume = 4;
    source->m_Pitch = -9;
    source->m_Priority = -3;
    source->m_DopplerLevel = 11;
    source->m_MinDistance = -1;
    // Below the minimum distance as well as negative. The result has to be the repaired minimum of
    // 0, not the raw -1.
    source->m_MaxDistance = -5;
    source->m_PanLevelCustomCurve.Assign(nullptr, nullptr);
    // A curve of one key is a constant, so its value is clamped like a plain number: 3 becomes 1.
    AnimationCurve::Keyframe loud(0, 3.0f);
    source->m_SpreadCustomCurve.Assign(&loud, &loud + 1);
    source->CheckConsistency();
    EXPECT_EQ(1.0f, source->m_Volume);
    EXPECT_EQ(-3.0f, source->m_Pitch);
    EXPECT_EQ(0, source->m_Priority);
    EXPECT_EQ(5.0f, source->m_DopplerLevel);
    EXPECT_EQ(0.0f, source->m_MinDistance);
    EXPECT_EQ(0.0f, source->m_MaxDistance);
    ASSERT_EQ(1, source->m_PanLevelCustomCurve.GetKeyCount()) << "an empty pan-level curve gets one key";
    EXPECT_EQ(1.0f, source->m_PanLevelCustomCurve.GetKey(0).value);
    EXPECT_EQ(1.0f, source->m_SpreadCustomCurve.GetKey(0).value) << "a single key is clamped to 1";
}

// A clip whose bytes the kit cannot decode (a damaged file) says so, with
// the kit's reason, inside the data object's scope when it was read from a
// file.
TEST_F(AudioTest, AClipTheKitRefusesIsReported)
{
    LogCapture log;
    const std::string file = "sharedassets1.assets";
    {
        // The scope lasts until the closing brace, and MakeClip awakes the clip inside it, so the
        // message is logged while the file and object are still named.
        const LogDataObjectScope named(file, 7);
        // 64 equal bytes carry no WAV header, so decoding must fail.
        MakeClip(std::vector<uint8_t>(64, 0x5A));
    }
    const std::vector<CapturedLogMessage> messages = log.Messages();
    ASSERT_EQ(1u, messages.size());
    // The quotes are empty because the clip was given no name. Only the start and the end of the
    // message are compared; the kit's reason in between may vary.
    EXPECT_EQ(0u, messages[0].message.find("The audio clip '' could not be made into a sound: "))
        << messages[0].message;
    const std::string suffix = " (file \"sharedassets1.assets\", object 7)";
    EXPECT_EQ(suffix, messages[0].message.substr(messages[0].message.size() - suffix.size()));
    EXPECT_EQ(kLogModeError, messages[0].mode);
}

} // namespace

} // namespace Mirel
