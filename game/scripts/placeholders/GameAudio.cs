using MirelEngine;

namespace Vexil
{
    // Placeholder of the game's audio script: plays nothing; it counts the
    // calls it is given and keeps which effect clips it would be playing and
    // at what volume.
    public class GameAudio : MonoBehaviour
    {
        public int plays, volumeSets, stops;
        public bool[] playing = new bool[64];
        public float[] volumes = new float[64];

        public void PlaySound(int kind, int clip, float pitch, float volume, bool loop)
        {
            ++plays;
            if (playing[clip])
                return;
            playing[clip] = true;
            volumes[clip] = volume;
        }

        // A one-off effect on a free channel (knocks), kept as the last one
        // played.
        public int freeChannelPlays, lastFreeClip = -1;
        public float lastFreePitch, lastFreeVolume;

        public void PlayOnFreeChannel(int kind, int clip, float pitch, float volume)
        {
            ++freeChannelPlays;
            lastFreeClip = clip;
            lastFreePitch = pitch;
            lastFreeVolume = volume;
        }

        public void SetSoundVolume(int kind, int clip, float volume)
        {
            ++volumeSets;
            if (playing[clip])
                volumes[clip] = volume;
        }

        public void StopSound(int clip)
        {
            ++stops;
            playing[clip] = false;
            volumes[clip] = 0f;
        }
    }
}
