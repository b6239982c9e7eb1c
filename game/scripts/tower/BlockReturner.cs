using MirelEngine;

namespace Vexil
{
    // Carries a block that was pushed out of the tower clear of it: out of
    // the physics, one eighth of the remaining way to the nearest of four exit
    // points each frame, rising to the tower top from the 11th frame, and
    // handed to the placer on the 26th.
    public class BlockReturner : MonoBehaviour
    {
        public const float kExitDistance = 5f;
        public const float kLayerHeight = 0.6f;
        public const int kRiseAfter = 10, kHandOverAfter = 25;

        public Vector3[] sidePoints = new Vector3[4];
        public BlockRecord carriedBlock;
        public int exitSide;
        public int frameCount;
        public Quaternion targetRotation = Quaternion.identityRotation;

        public static GameplayController Gameplay;
        public static TowerBuilder Builder;
        public static BlockPicker Picker;
        public static BlockPlacer Placer;

        void Start()
        {
            FindComponents();
            SetSidePoints();
        }

        // The builder's reset switches this script off until a turn needs it,
        // so a carry may begin before the start message ever came.
        private void FindComponents()
        {
            Gameplay = (GameplayController)GetComponent(typeof(GameplayController));
            Builder = (TowerBuilder)GetComponent(typeof(TowerBuilder));
            Picker = (BlockPicker)GetComponent(typeof(BlockPicker));
            Placer = (BlockPlacer)GetComponent(typeof(BlockPlacer));
        }

        public void SetSidePoints()
        {
            sidePoints[0] = new Vector3(-kExitDistance, 0f, 0f);
            sidePoints[1] = new Vector3(0f, 0f, kExitDistance);
            sidePoints[2] = new Vector3(kExitDistance, 0f, 0f);
            sidePoints[3] = new Vector3(0f, 0f, -kExitDistance);
        }

        public void Begin()
        {
            if (Picker == null)
                FindComponents();
            SetSidePoints();
            carriedBlock = Picker.SelectedBlock();
            GameObject block = carriedBlock.gameObject;
            Vector3 position = block.transform.position;
            float best = 10000f;
            for (int k = 0; k < 4; ++k)
            {
                sidePoints[k].y = position.y;
                Vector3 offset = sidePoints[k] - position;
                float d = Vector3.Dot(offset, offset);
                if (d < best)
                {
                    best = d;
                    exitSide = k;
                }
            }
            Rigidbody body = block.rigidbody;
            body.useGravity = false;
            body.velocity = Vector3.zero;
            body.angularVelocity = Vector3.zero;
            targetRotation = Quaternion.identityRotation;
            GameSnapshot.RecordBlockPose(carriedBlock);
            if (Builder.layerCount % 2 == 0)
                targetRotation = Quaternion.identityRotation * Quaternion.FromEulerDegrees(0f, 90f, 0f);
            frameCount = 0;
        }

        public void Step()
        {
            Transform t = carriedBlock.gameObject.transform;
            Vector3 exit = sidePoints[exitSide];
            Vector3 p = t.position;
            p.x = (7f * p.x + exit.x) * 0.125f;
            p.z = (7f * p.z + exit.z) * 0.125f;
            t.position = p;
            carriedBlock.gameObject.rigidbody.position = p;
            frameCount += 1;
            if (frameCount > kRiseAfter)
            {
                p.y = (7f * p.y + Builder.layerCount * kLayerHeight) * 0.125f;
                t.position = p;
            }
            if (frameCount > kHandOverAfter)
            {
                Placer.TakeBlock(carriedBlock);
                Gameplay.EnterPlacing();
            }
        }
    }
}
