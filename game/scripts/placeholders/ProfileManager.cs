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

        // The profile's flag word; bit 7: the first-game tutorial is done.
        public static int flags;
        public const int kTutorialDoneFlag = 1 << 7;

        public static bool IsTutorialDone()
        {
            return (flags & kTutorialDoneFlag) != 0;
        }

        public static void SetTutorialDone(bool done)
        {
            flags = done ? flags | kTutorialDoneFlag : flags & ~kTutorialDoneFlag;
            changeCounter += 1;
        }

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
    }
}
