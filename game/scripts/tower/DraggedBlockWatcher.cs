using MirelEngine;

namespace Vexil
{
    // Rides on a block that is being put on top of the tower: keeps its drag
    // within a band around the top, knocks when the block hits something, and
    // goes once the block lies flat on the highest full layer.
    public class DraggedBlockWatcher : MonoBehaviour
    {
        public const float kLayerHeight = 0.58f;
        // Below this many layers under the top a drag is cancelled; above the
        // top by this height as well.
        public const int kLayersBelowTop = 3;
        public const float kHeightAboveTop = 5f;
        public const int kKnockClip = 17, kEffectKind = 1;
        public const float kQuietSpeed = 0.5f, kLoudSpeed = 5f, kLoudestKnock = 0.65f;
        // Three degrees: flatter than this the block counts as lying on the layer.
        public const float kFlatAngle = 0.05235988f;

        public BlockRecord record;

        public static TowerBuilder Builder;
        public static BlockPicker Picker;
        public static BlockDragger Dragger;
        public static BlockPlacer Placer;
        public static GameAudio Audio;
        public static bool dragCancelled;

        void Start()
        {
            GameObject playField = GameObject.Find(BlockPicker.kPlayFieldObject);
            if (playField != null)
            {
                Builder = (TowerBuilder)playField.GetComponent(typeof(TowerBuilder));
                Picker = (BlockPicker)playField.GetComponent(typeof(BlockPicker));
                Dragger = (BlockDragger)playField.GetComponent(typeof(BlockDragger));
                Placer = (BlockPlacer)playField.GetComponent(typeof(BlockPlacer));
            }
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            Audio = application != null ? (GameAudio)application.GetComponent(typeof(GameAudio)) : null;
            record = Builder != null ? Builder.FindBlock(gameObject) : null;
            dragCancelled = false;
        }

        void Update()
        {
            if (Picker == null || Picker.SelectedBlock() == null || rigidbody == null)
                return;
            StepHeight(rigidbody.position.y);
        }

        // The frame's band check at the block's height y.
        public void StepHeight(float y)
        {
            bool dragging = BlockDragger.Dragged != null;
            if (dragCancelled && !dragging)
            {
                dragCancelled = false;
                Placer.PlaceOnTop();
                return;
            }
            int top = Builder.layerCount;
            if (y < (top - kLayersBelowTop) * kLayerHeight)
            {
                if (dragging)
                {
                    dragCancelled = true;
                    Dragger.Cancel();
                }
            }
            else if (y > top * kLayerHeight + kHeightAboveTop)
            {
                dragCancelled = true;
                if (dragging)
                    Dragger.Cancel();
            }
        }

        // Silent up to a relative speed of 0.5, loudest from 5 on.
        public static float KnockVolume(float speed)
        {
            float t = Mathf.ClampToUnit((speed - kQuietSpeed) / (kLoudSpeed - kQuietSpeed));
            return Mathf.Lerp(0f, kLoudestKnock, t);
        }

        void OnCollisionEnter(Collision collision)
        {
            if (Builder == null)
                return;
            if (BlockDragger.Dragged != null)
                CancelWhenUnderTopLayer(collision.gameObject);
            float volume = KnockVolume(collision.relativeVelocity.length);
            if (Audio != null)
            {
                GameAudio.PlaySound(kEffectKind, kKnockClip, Random.Range(0.8f, 1.2f), volume, false);
                GameAudio.SetPlayingSoundVolume(kEffectKind, kKnockClip, volume);
            }
        }

        void OnCollisionStay(Collision collision)
        {
            if (Builder == null || record == null)
                return;
            if (BlockDragger.Dragged != null)
            {
                CancelWhenUnderTopLayer(collision.gameObject);
                return;
            }
            BlockRecord hit = Builder.FindBlock(collision.gameObject);
            int layer = hit != null && hit.layerIndex >= 0 ? hit.layerIndex : 0;
            int top = Builder.layerCount;
            if (layer != top - 1 || top < 1)
                return;
            BlockRecord first = Builder.layers[layer].blocks[0];
            if (first == null || transform.position.y <= first.gameObject.transform.position.y)
                return;
            if (Mathf.Abs(AxisAngle(record, first)) < kFlatAngle && Builder.RestsOnLayer(record, Builder.layers[layer]))
                Destroy(this);
        }

        // The angle between two blocks' up axes (column 1 of each block's
        // local-to-world matrix).
        public static float AxisAngle(BlockRecord a, BlockRecord b)
        {
            Matrix4x4 ma = a.gameObject.transform.localToWorldMatrix;
            Matrix4x4 mb = b.gameObject.transform.localToWorldMatrix;
            return TowerBuilder.AngleBetweenUpAxes(new Vector3(ma[0, 1], ma[1, 1], ma[2, 1]),
                                                   new Vector3(mb[0, 1], mb[1, 1], mb[2, 1]));
        }

        // A dragged block under the first block of the layer it touches, on
        // the layer being filled, is being pushed into the tower: stop it.
        private void CancelWhenUnderTopLayer(GameObject other)
        {
            BlockRecord hit = Builder.FindBlock(other);
            int layer = hit != null && hit.layerIndex >= 0 ? hit.layerIndex : 0;
            if (layer != Builder.layerCount)
                return;
            BlockRecord first = Builder.layers[layer].blocks[0];
            if (first == null)
                return;
            if (transform.position.y < first.gameObject.transform.position.y - Builder.blockHeight * 0.5f)
                Dragger.Cancel();
        }
    }
}
