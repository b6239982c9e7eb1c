using MirelEngine;

namespace Vexil
{
    // The scrape of the held block: each frame the block's speed and the
    // number of bodies it rubs against (the ground does not count) set the
    // volume of effect clip 2. The picker adds it to the selected block and
    // removes it when the selection ends.
    public class BlockSlideSound : MonoBehaviour
    {
        public const string kGroundObject = "Ground";
        public const int kClip = 2, kEffectKind = 1;
        public const float kSilent = 0.01f, kLoudest = 0.8f;

        public int contacts = 10;
        public int lastContacts = 10;
        public int frameCounter;
        public float smoothedContacts;
        public float volume;

        public static GameObject Ground;
        public static GameAudio Audio;

        void Start()
        {
            Ground = GameObject.Find(kGroundObject);
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            Audio = application != null ? (GameAudio)application.GetComponent(typeof(GameAudio)) : null;
        }

        // At the start of every physics step, before its collision reports.
        void FixedUpdate()
        {
            contacts = 0;
        }

        void OnCollisionStay(Collision collision)
        {
            CountContact(collision.gameObject);
        }

        public void CountContact(GameObject other)
        {
            if (other != Ground)
                ++contacts;
        }

        void Update()
        {
            ++frameCounter;
            Rigidbody body = rigidbody;
            StepVolume(body != null ? body.velocity : Vector3.zero);
        }

        // The volume step, after the frame's physics steps.
        public void StepVolume(Vector3 velocity)
        {
            lastContacts = contacts;
            smoothedContacts = (smoothedContacts * 7f + contacts) * 0.125f;
            float target = Mathf.Min(velocity.length * 0.015f * smoothedContacts * 0.1666667f, 1f) * kLoudest;
            volume = Mathf.Lerp(volume, target, 0.3f);
            if (Audio == null)
                return;
            if (volume <= kSilent)
                GameAudio.StopSound(kClip);
            else
            {
                GameAudio.PlaySound(kEffectKind, kClip, 1f, volume, false);
                GameAudio.SetPlayingSoundVolume(kEffectKind, kClip, volume);
            }
        }
    }
}
