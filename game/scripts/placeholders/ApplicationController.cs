using MirelEngine;

namespace Vexil
{
    // Placeholder of the application controller: answers as a fresh
    // offline one-player tower game (type 31) on the default profile, with
    // the device code taken from a scene setting.
    public class ApplicationController : MonoBehaviour
    {
        public int gameType = 31;
        // The device code that the system-information module reports.
        public int platformCode = 0;
        public bool sceneVariant = false;
        public int[] blockStyles = { 0, 1 };
        // The screen's size against the phone's screen the gestures were tuned on.
        public float screenScaleX = 1f, screenScaleY = 1f;

        void Awake()
        {
            SysInfoLibPlugin.platform = platformCode;
        }

        public bool IsTargetGame()
        {
            return gameType == 30;
        }

        public int[] GetBlockStyles()
        {
            return blockStyles;
        }

        public bool UseSceneVariant()
        {
            return sceneVariant;
        }
    }
}
