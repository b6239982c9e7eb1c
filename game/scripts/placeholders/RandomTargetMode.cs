using MirelEngine;

namespace Vexil
{
    // Placeholder of the target game's rules: no targets, standard visuals;
    // the calls of the play scene are counted.
    public class RandomTargetMode : MonoBehaviour
    {
        // A collapse is forgiven while a shield is pending.
        public bool shieldPending;
        public int totalScore;
        public int historyCount;
        public int touched, pushesScored, modeStarts, modeEnds, popupEnds, shieldsUsed;

        public void SetUp()
        {
        }

        public int VisualFor(int block)
        {
            return block >= 0 && block < TowerBuilder.kTowerBlocks ? 0 : -1;
        }

        public void TargetTouched(BlockRecord block)
        {
            ++touched;
        }

        public void ScorePush()
        {
            ++pushesScored;
        }

        public void BeginMode()
        {
            ++modeStarts;
        }

        public void EndMode()
        {
            ++modeEnds;
        }

        public void EndPopup()
        {
            ++popupEnds;
        }

        public void ConsumeShield()
        {
            ++shieldsUsed;
            shieldPending = false;
        }

        public void RecordPlacement()
        {
        }

        public void ScoreCompletedLayer()
        {
        }

        public int MarkerFor(int block)
        {
            return 0;
        }

        // The pause panel's restart and quit.
        public int restarts, progressSaves;

        public void RestartTargetGame()
        {
            ++restarts;
        }

        public void SaveProgress()
        {
            ++progressSaves;
        }
    }
}
