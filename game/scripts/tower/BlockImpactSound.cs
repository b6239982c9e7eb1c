using MirelEngine;
using Random = MirelEngine.Random;

namespace Vexil
{
    // On the surface under the tower: a block that starts touching it
    // knocks (louder the faster it comes, at a random pitch), and a block
    // of the upper layers, or the block being placed, landing there while
    // the tower is played means the tower is falling. Blocks of the bottom
    // layer stand on the surface and are ignored.
    public class BlockImpactSound : MonoBehaviour
    {
        public const int kEffects = 1;
        // Below this level a knock is not heard.
        public const float kQuietLevel = 0.03f;

        public GameplayController controller;
        public TowerBuilder builder;
        public TowerBlock towerBlock;
        public TiltGravity tilt;
        public BlockPicker picker;
        public ApplicationController appController;
        public GameAudio audio;
        public int layerSound = 23;
        public int looseSound = 15;

        void Start()
        {
            GameObject field = GameObject.Find(BlockPicker.kPlayFieldObject);
            controller = (GameplayController)field.GetComponent(typeof(GameplayController));
            builder = (TowerBuilder)field.GetComponent(typeof(TowerBuilder));
            towerBlock = (TowerBlock)field.GetComponent(typeof(TowerBlock));
            tilt = (TiltGravity)field.GetComponent(typeof(TiltGravity));
            picker = (BlockPicker)field.GetComponent(typeof(BlockPicker));
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            if (application != null)
            {
                appController = (ApplicationController)application.GetComponent(typeof(ApplicationController));
                audio = (GameAudio)application.GetComponent(typeof(GameAudio));
            }
            bool variant = appController != null && appController.GetSceneVariant() != 0;
            layerSound = variant ? 24 : 23;
            looseSound = variant ? 16 : 15;
        }

        // A landing means a collapse only while the tower is in play: a
        // turn, its settling, a tilt already under way, or a forced collapse
        // waiting for its first impact. The tower's own build (Idle, Ready)
        // and the states after a collapse only knock.
        public static bool TriggersCollapse(int state)
        {
            return state == GameplayController.kForcedCollapse || state == GameplayController.kSettling
                   || (state >= GameplayController.kPushing && state <= GameplayController.kTilting);
        }

        void OnCollisionEnter(Collision collision)
        {
            if (builder == null || builder.blockRecords == null)
                return;
            BlockRecord entry = builder.FindBlock(collision.gameObject);
            if (entry == null)
                return;
            int layer = builder.LayerIndexOf(entry);
            float speed = entry.gameObject.rigidbody.velocity.length;
            if (layer < 1)
            {
                bool placing = entry == picker.SelectedBlock() && GameplayController.State == GameplayController.kPlacing;
                if (!placing)
                {
                    if (layer == -1 && audio != null)
                    {
                        GameAudio.PlaySound(kEffects, looseSound, 1f, 1f, false);
                        GameAudio.SetPlayingSoundVolume(kEffects, looseSound, speed * 0.5f);
                    }
                    return;
                }
            }
            float pitch = Random.Range(0.8f, 1.2f);
            float level = 0.4f * speed * (0.4f * speed);
            if (TriggersCollapse(GameplayController.State))
                controller.EnterCollapsing();
            if (layer == -1)
            {
                if (level > kQuietLevel)
                    Play(looseSound, pitch, speed * 0.125f);
                return;
            }
            LayerRecord record = builder.layers[layer];
            if (record.hasProxy)
            {
                towerBlock.ReleaseRun(record);
                Play(layerSound, 1f, 1f);
                return;
            }
            if (record.merged)
            {
                // The layer body comes apart as it lands (forgetting its body state
        // alone would leave its blocks frozen on the root).
                towerBlock.ReleaseLayer(record);
                if (level > kQuietLevel)
                    Play(layerSound, pitch, speed * 0.125f);
            }
            else if (level > kQuietLevel)
                Play(looseSound, pitch, speed * 0.125f);
        }

        private void Play(int clip, float pitch, float volume)
        {
            if (audio != null)
                GameAudio.PlaySoundOverlapping(kEffects, clip, pitch, volume);
        }
    }
}
