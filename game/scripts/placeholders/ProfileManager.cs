using MirelEngine;

namespace Vexil
{
    // Placeholder of the player's profile: the motion-camera setting, the
    // start hint's flag, the change counter and the common save folder.
    public static class ProfileManager
    {
        public static bool motionCamera;
        // Set once the start hint has been seen: it is not shown again.
        public static bool HintFlag;
        // Incremented whenever a profile value changes.
        public static int changeCounter;

        // The folder every save file lies in; the documents folder of the
        // player unless set (tests set a scratch folder of their own).
        public static string saveFolder;

        public static string GetSaveFolder()
        {
            if (string.IsNullOrEmpty(saveFolder))
                saveFolder = Application.persistentDataPath;
            return saveFolder;
        }

        // Set once the drag hint has been introduced: later games show it
        // at its resting place.
        public static bool dragHintSeen;

        public static bool IsHintSeen()
        {
            return dragHintSeen;
        }

        public static void SetHintSeen(bool seen)
        {
            dragHintSeen = seen;
            changeCounter += 1;
        }

        public static string GetSavePath()
        {
            string folder = GetSaveFolder();
            return folder.EndsWith("/") ? folder : folder + "/";
        }

        // The in-game interface and the pause panel: whether the motion camera
        // was ever switched on from the HUD, the record that the counter
        // panel shows (the default table's best: 27 layers), and the tutorial
        // flag that the restart with hints clears.
        public static bool motionButtonUsed;
        public const int kDefaultRecordLayers = 27;
        public const string kDefaultRecordName = "Record";

        public static bool IsMotionButtonUsed()
        {
            return motionButtonUsed;
        }

        public static void SetMotionButtonUsed(bool used)
        {
            motionButtonUsed = used;
            changeCounter += 1;
        }

        public static int GetRecordLayers(int table, int layerCount)
        {
            return kDefaultRecordLayers;
        }

        public static string GetRecordName(int table, int layerCount)
        {
            return kDefaultRecordName;
        }

        public static void SetTutorialDone(bool done)
        {
            HintFlag = done;
            changeCounter += 1;
        }
    }
}
