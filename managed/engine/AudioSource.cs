using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // Plays an audio clip at its game object.
    public class AudioSource : Behaviour
    {
        // Clamped to [0, 1].
        public extern float volume
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The playback rate: 1 is the clip's own.
        public extern float pitch
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The playback position in seconds.
        public extern float time
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern AudioClip clip
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool isPlaying
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool loop
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool ignoreListenerVolume
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public void Play()
        {
            Play(0);
        }

        // The delay counts samples at 44100 per second.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Play(ulong delay);

        // Plays the clip once beside what the source plays, at the source's
        // volume times the scale.
        public void PlayOneShot(AudioClip clip)
        {
            PlayOneShot(clip, 1.0f);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void PlayOneShot(AudioClip clip, float volumeScale);

        public void Stop()
        {
            INTERNAL_CALL_Stop(this);
        }

        public void Pause()
        {
            INTERNAL_CALL_Pause(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Stop(AudioSource self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Pause(AudioSource self);
    }
}
