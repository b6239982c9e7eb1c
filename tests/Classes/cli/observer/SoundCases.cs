using MirelEngine;
using Vexil;

namespace VexilTests
{
    // The game audio's channel rules, heard in the run's mix (VEXIL_OBSERVE=
    // sounds): a knock played while it still plays is not started again; the
    // overlapping call starts a second copy; sound 6 of the in-game set plays
    // nothing. Each call is logged ("sound") with where the music stood, so
    // that the mix's check finds it by the music; the run quits after.
    public class SoundCases
    {
        public const int kKnock = 3, kEmpty = 6;
        private const int kFirst = 60, kAgain = 66, kOverlap = 120, kOverlapAgain = 126, kSilent = 180, kQuit = 220;

        public void Frame(int frame)
        {
            if (frame == kFirst || frame == kAgain)
                Play("play", kKnock, () => GameAudio.PlaySound(1, kKnock, 1f, 1f, false));
            else if (frame == kOverlap || frame == kOverlapAgain)
                Play("overlap", kKnock, () => GameAudio.PlaySoundOverlapping(1, kKnock, 1f, 1f));
            else if (frame == kSilent)
                Play("play", kEmpty, () => GameAudio.PlaySound(1, kEmpty, 1f, 1f, false));
            else if (frame == kQuit)
                Application.Quit();
        }

        private delegate void Call();

        private static void Play(string how, int clip, Call call)
        {
            int soundPlays = GameAudio.soundPlays, overlappingPlays = GameAudio.overlappingPlays;
            call();
            TowerObserver.Log(new TowerObserver.Json("sound")
                                  .Add("how", how)
                                  .Add("clip", clip)
                                  .Add("music", GameAudio.musicSource != null ? GameAudio.musicSource.time : -1f)
                                  .Add("started", GameAudio.soundPlays - soundPlays
                                                      + GameAudio.overlappingPlays - overlappingPlays));
        }
    }
}
