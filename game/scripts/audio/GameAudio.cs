using MirelEngine;

namespace Vexil
{
    // One clip of a table: the clip, its kind (0 music, 1 sound effect) and
    // its number in the table.
    public class SoundClipEntry
    {
        public AudioClip clip;
        public int kind;
        public int clipNumber;

        public SoundClipEntry(AudioClip clip, int kind, int clipNumber)
        {
            this.clip = clip;
            this.kind = kind;
            this.clipNumber = clipNumber;
        }
    }

    // A sound channel: its own source on the audio object, what it plays
    // (soundId 0: free) and whether it was reserved until its sound ends.
    public class SoundChannel
    {
        public AudioSource source;
        public float startTime;
        public int soundId;
        public bool keepUntilDone;
        // The source's volume as last set.
        public float volume;

        public void SetVolume(float value)
        {
            volume = value;
            source.volume = value;
        }

        public void Play(AudioClip clip, int id, float volume, float pitch, bool reserve)
        {
            startTime = Time.time;
            soundId = id;
            keepUntilDone = reserve;
            source.clip = clip;
            SetVolume(volume);
            source.pitch = pitch;
            source.Play();
        }

        public void Stop()
        {
            startTime = 0f;
            soundId = 0;
            keepUntilDone = false;
            if (source != null)
                source.Stop();
        }
    }

    // All of the game's music and sound effects: one persistent audio object
    // with a looping music source and eight sound channels, the music table
    // and the current sound table (the front end's set or the game's). The
    // music glides towards a quieter level while the game itself is shown.
    public class GameAudio : MonoBehaviour
    {
        public const string kAudioObjectName = "GameAudio";
        public const int kMusic = 0, kSound = 1;

        public GameObject audioObject;
        public float musicSourceVolume = 0.5f;
        public float channelSourceVolume = 0.5f;

        public static ApplicationController controller;
        public static SoundClipEntry[] musicEntries;
        public static SoundClipEntry[] soundEntries;
        public static int channelCount = 8;
        public static AudioSource musicSource;
        public static SoundChannel[] channels;
        public static int nextChannel;
        public static bool musicPlaying;
        public static bool musicAvailable;
        public static int savedMusicTime;
        public static float musicLevel = 0.5f;

        // What was started: sound effects on a channel of their own and
        // overlapping ones, and the last overlapping clip with the volume it
        // was asked for.
        public static int soundPlays, overlappingPlays;
        public static int lastOverlappingClip = -1;
        public static float lastOverlappingVolume;

        // The clip sets: table size and resource name by clip number (null:
        // the slot stays empty).
        public const string kMusicClip = "sounds/music";
        public static readonly string[] kMenuClips = {
            null, "sounds/menuclick", "sounds/menuback", "sounds/menuopen", "sounds/reward"
        };
        public static readonly string[] kGameClips = BuildGameClips();

        private static string[] BuildGameClips()
        {
            string[] names = new string[35];
            for (int n = 1; n < 35; ++n)
                names[n] = n == 6 ? null : "sounds/game" + n.ToString("00");
            // The knock of a dragged block is also a layer knock's companion,
            // and the reward chime is the front end's.
            names[17] = names[14];
            names[8] = kMenuClips[4];
            return names;
        }

        void Awake()
        {
            GameObject application = GameObject.Find(ApplicationController.kObjectName);
            controller = application != null
                             ? (ApplicationController)application.GetComponent(typeof(ApplicationController))
                             : null;
            audioObject = new GameObject(kAudioObjectName);
            audioObject.transform.position = new Vector3(Screen.width / 2, Screen.height / 2, 0f);
            Object.DontDestroyOnLoad(audioObject);
            // What the game plays is heard from the audio object.
            audioObject.AddComponent("AudioListener");
            musicSource = (AudioSource)audioObject.AddComponent(typeof(AudioSource));
            musicSource.volume = musicSourceVolume;
            channels = new SoundChannel[channelCount];
            for (int i = 0; i < channelCount; ++i)
            {
                channels[i] = new SoundChannel();
                channels[i].source = (AudioSource)audioObject.AddComponent(typeof(AudioSource));
                channels[i].source.volume = channelSourceVolume;
            }
            nextChannel = 0;
        }

        void OnDestroy()
        {
            if (audioObject != null)
                Object.Destroy(audioObject);
            channels = null;
            musicSource = null;
            musicPlaying = false;
            musicAvailable = false;
        }

        public static AudioClip LookupClip(int kind, int id)
        {
            SoundClipEntry[] table = kind == kMusic ? musicEntries : kind == kSound ? soundEntries : null;
            if (table == null || id < 0 || id >= table.Length || table[id] == null)
                return null;
            return table[id].clip;
        }

        public static void PlaySound(int kind, int id, float pitch, float volume, bool reserve)
        {
            AudioClip clip = LookupClip(kind, id);
            if (clip == null)
                return;
            if (kind == kMusic)
            {
                if (musicSource == null)
                    return;
                musicSource.clip = clip;
                musicSource.loop = true;
                musicSource.ignoreListenerVolume = true;
                musicSource.volume = ProfileManager.musicVolume * volume * 0.01f;
                musicSource.Play();
                return;
            }
            if (channels == null)
                return;
            for (int i = 0; i < channels.Length; ++i)
            {
                if (channels[i].soundId == id)
                    return;
            }
            nextChannel = 0;
            for (int i = 0; i < channels.Length; ++i)
            {
                if (!channels[i].keepUntilDone)
                {
                    nextChannel = i;
                    break;
                }
            }
            channels[nextChannel].Play(clip, id, ProfileManager.soundVolume * volume * 0.01f, pitch, reserve);
            ++soundPlays;
        }

        public static void PlaySoundOverlapping(int kind, int id, float pitch, float volume)
        {
            AudioClip clip = LookupClip(kind, id);
            if (clip == null || channels == null)
                return;
            for (int i = 0; i < channels.Length; ++i)
            {
                if (channels[i].soundId == 0)
                {
                    channels[i].Play(clip, id, ProfileManager.soundVolume * volume * 0.01f, pitch, false);
                    ++overlappingPlays;
                    lastOverlappingClip = id;
                    lastOverlappingVolume = volume;
                    return;
                }
            }
        }

        public static void SetPlayingSoundVolume(int kind, int id, float volume)
        {
            if (kind != kSound || LookupClip(kind, id) == null || channels == null)
                return;
            for (int i = 0; i < channels.Length; ++i)
            {
                if (channels[i].soundId == id)
                {
                    channels[i].SetVolume(ProfileManager.soundVolume * volume * 0.01f);
                    return;
                }
            }
        }

        public static void StopSound(int id)
        {
            if (channels == null)
                return;
            for (int i = 0; i < channels.Length; ++i)
            {
                if (channels[i].soundId == id)
                    channels[i].Stop();
            }
        }

        // Whether a channel plays that clip number now.
        public static bool IsSoundPlaying(int id)
        {
            if (channels == null || id == 0)
                return false;
            for (int i = 0; i < channels.Length; ++i)
            {
                if (channels[i].soundId == id)
                    return true;
            }
            return false;
        }

        // The volume that the clip playing under that number was given (before
        // the profile's sound volume), 0 when it does not play.
        public static float GetPlayingSoundVolume(int id)
        {
            if (channels == null || id == 0 || ProfileManager.soundVolume <= 0f)
                return 0f;
            for (int i = 0; i < channels.Length; ++i)
            {
                if (channels[i].soundId == id)
                    return channels[i].volume / (ProfileManager.soundVolume * 0.01f);
            }
            return 0f;
        }

        public static float GetMusicTarget()
        {
            return controller != null && controller.currentScreen == ApplicationController.kGameScreen ? 0.15f
                                                                                                         : 0.25f;
        }

        public static void StartMusic()
        {
            musicLevel = GetMusicTarget();
            PlaySound(kMusic, 1, 1f, musicLevel, false);
            musicPlaying = true;
        }

        public static void StopMusic()
        {
            if (musicSource != null)
                musicSource.Stop();
            musicPlaying = false;
        }

        public static void LoadMusic()
        {
            StopMusic();
            musicEntries = new SoundClipEntry[2];
            musicEntries[1] = Entry(kMusicClip, kMusic, 1);
            musicAvailable = true;
        }

        public static void LoadMenuSounds()
        {
            soundEntries = LoadSet(kMenuClips);
        }

        public static void LoadGameSounds()
        {
            soundEntries = LoadSet(kGameClips);
        }

        private static SoundClipEntry[] LoadSet(string[] names)
        {
            SoundClipEntry[] table = new SoundClipEntry[names.Length];
            for (int n = 0; n < names.Length; ++n)
            {
                if (names[n] != null)
                    table[n] = Entry(names[n], kSound, n);
            }
            return table;
        }

        private static SoundClipEntry Entry(string name, int kind, int number)
        {
            AudioClip clip = (AudioClip)ApplicationController.LoadResource(name, typeof(AudioClip));
            return clip != null ? new SoundClipEntry(clip, kind, number) : null;
        }

        void Update()
        {
            if (!musicPlaying && musicAvailable)
                StartMusic();
            if (musicPlaying && musicSource != null)
            {
                musicLevel = Mathf.Lerp(musicLevel, GetMusicTarget(), 0.01f);
                musicSource.volume = ProfileManager.musicVolume * musicLevel * 0.01f;
            }
            if (channels == null)
                return;
            for (int i = 0; i < channels.Length; ++i)
            {
                if (channels[i].soundId != 0 && !channels[i].source.isPlaying)
                    channels[i].Stop();
            }
        }

        void OnApplicationPause(bool paused)
        {
            if (!musicPlaying || musicSource == null)
                return;
            if (paused)
            {
                savedMusicTime = (int)musicSource.time;
                musicSource.Pause();
            }
            else
            {
                musicSource.Play();
                musicSource.time = savedMusicTime;
            }
        }
    }
}
