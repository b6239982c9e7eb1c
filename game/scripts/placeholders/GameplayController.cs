using MirelEngine;

namespace Vexil
{
    // Placeholder of the gameplay controller: sets up the tower builder,
    // starts a new game, and once the fresh tower has settled fuses its
    // quiet layers as it does after every move (unless fuseLayers is off).
    public class GameplayController : MonoBehaviour
    {
        public bool fuseLayers = true;
        // Frames between the build and the fusing.
        public int settleFrames = 60;

        public BlockPushController pushController;
        public BlockPlacer placer;
        public BlockReturner returner;
        public TiltGravity tiltGravity;
        public TurnState turnState;
        public RandomTargetMode targetMode;

        // The play state (5: a block is being pushed); 0 until play arrives.
        public int state;

        private TowerBuilder m_Builder;
        private TowerBlock m_TowerBlock;
        private int m_Frames = -1;

        void Start()
        {
            pushController = (BlockPushController)GetComponent(typeof(BlockPushController));
            placer = (BlockPlacer)GetComponent(typeof(BlockPlacer));
            returner = (BlockReturner)GetComponent(typeof(BlockReturner));
            tiltGravity = (TiltGravity)GetComponent(typeof(TiltGravity));
            turnState = (TurnState)GetComponent(typeof(TurnState));
            targetMode = (RandomTargetMode)GetComponent(typeof(RandomTargetMode));
            m_Builder = (TowerBuilder)GetComponent(typeof(TowerBuilder));
            m_TowerBlock = (TowerBlock)GetComponent(typeof(TowerBlock));
            m_Builder.Initialise();
            QuadMarkerSpawner spawner = (QuadMarkerSpawner)GetComponent(typeof(QuadMarkerSpawner));
            spawner.NewGame(m_Builder);
            m_Frames = 0;
        }

        // The carried block was handed to the placer (state 7 once play arrives).
        public int placingEntered;

        public void EnterPlacing()
        {
            ++placingEntered;
        }

        public int GetState()
        {
            return state;
        }

        void Update()
        {
            if (m_Frames < 0 || !fuseLayers)
                return;
            if (++m_Frames != settleFrames)
                return;
            m_TowerBlock.ReleaseAll();
            m_TowerBlock.FuseSettledLayers(0, m_Builder.layerCount - 2, 6);
        }
    }
}
