using System.Collections;
using MirelEngine;

namespace Vexil
{
    // The screen history and the level flow. Level 0 holds the controller,
    // level 1 the front end (whose screens the history switches), level 3
    // the loading splash, and the play level is loaded by its name once the
    // splash shows. Screen 2 is the main menu, 4 a transient screen that is
    // dismissed without reloading the front end, 13 the game itself (never
    // recorded).
    public partial class ApplicationController
    {
        public const int kNoScreen = 0, kMainMenuScreen = 2, kTransientScreen = 4, kGameScreen = 13;
        public const int kFrontEndLevel = 1, kSplashLevel = 3;
        public const string kPlayLevelName = "Tower";
        // The build that the additive (same-frame) load was made for; every
        // other engine loads asynchronously. This engine's version string
        // differs, so both coroutines below always take the asynchronous load.
        public const string kAdditiveLoadVersion = "1.6.0f3";
        public const string kUsagePath = "usage/launch";
        public const string kUsageEvent = "FIRST_LEVEL";

        public void ResetHistory()
        {
            currentScreen = kNoScreen;
            screenHistory = new int[historyCapacity];
            historyTop = -1;
        }

        public int PeekHistory()
        {
            return historyTop >= 0 ? screenHistory[historyTop] : kNoScreen;
        }

        public void PushScreen(int screen)
        {
            if (screenHistory == null || historyTop + 1 >= historyCapacity || screen == currentScreen)
                return;
            if (currentScreen != kNoScreen && currentScreen != kGameScreen)
            {
                historyTop += 1;
                screenHistory[historyTop] = currentScreen;
            }
            currentScreen = screen;
        }

        public int PopScreen()
        {
            if (historyTop < 0)
                return kNoScreen;
            int screen = screenHistory[historyTop];
            screenHistory[historyTop] = kNoScreen;
            historyTop -= 1;
            currentScreen = screen;
            return screen;
        }

        public void SetHistory(int[] screens)
        {
            if (screenHistory == null)
                ResetHistory();
            for (int i = 0; i < screens.Length && i < historyCapacity; ++i)
            {
                screenHistory[i] = screens[i];
                historyTop = i;
                currentScreen = screens[i];
            }
        }

        public int GetCurrentScreen()
        {
            return currentScreen;
        }

        public bool IsInHistory(int screen)
        {
            for (int i = historyTop; i >= 0; --i)
            {
                if (screenHistory[i] == screen)
                    return true;
            }
            return false;
        }

        public void GoToScreen(int screen)
        {
            PushScreen(screen);
            ReturnToFrontEnd();
        }

        public void GoBack()
        {
            if (currentScreen == kMainMenuScreen)
                return;
            currentScreen = PopScreen();
            ReturnToFrontEnd();
        }

        public void DismissTransientScreen()
        {
            if (currentScreen == kTransientScreen)
                currentScreen = PopScreen();
        }

        public void GoHome()
        {
            while (PopScreen() != kNoScreen)
            {
            }
            currentScreen = kMainMenuScreen;
            GoToScreen(kMainMenuScreen);
        }

        public void GoBackTo(int screen)
        {
            if (screenHistory == null || !IsInHistory(screen))
                return;
            while (PopScreen() != screen)
            {
            }
            GoToScreen(screen);
        }

        // How often play was left for the front end.
        public int frontEndReturns;

        public void ReturnToFrontEnd()
        {
            ++frontEndReturns;
            GameAudio.LoadMenuSounds();
            // A data folder made for play alone has no front end: leaving the
            // game ends the program.
            if (Application.levelCount > kFrontEndLevel)
            {
                // The menu's pictures, let go during play, are back before
                // its first frame.
                FrontEndPreloader.LoadMenuPicturesAgain();
                Application.LoadLevel(kFrontEndLevel);
            }
            else
                Application.Quit();
            AchievementTracker.Evaluate(1, 0);
            AchievementTracker.Evaluate(34, 0);
            // The rating prompt, when it is due; the player's answer comes
            // back as RespondToMessage.
            if (RatingPromptDue(SocialLibPlugin.SL_GetRankMeDialogShowCount(), PlayedGames()))
                SocialLibPlugin.SL_ShowRankMeDialog();
            postLoadPending = false;
        }

        // Whether to raise the rating prompt, from how often it has been shown
        // and how many games have been played: after 5 games if never shown,
        // after 30 if shown once, never after that.
        public static bool RatingPromptDue(int shown, int played)
        {
            if (shown == 0)
                return played >= 5;
            return shown == 1 && played >= 30;
        }

        // The games the profile counts as played: its statistics 0 to 3 and 15.
        public static int PlayedGames()
        {
            int[] stats = ProfileManager.stats;
            int sum = 0;
            foreach (int index in new int[] { 0, 1, 2, 3, 15 })
            {
                if (stats != null && index < stats.Length)
                    sum += stats[index];
            }
            return sum;
        }

        public bool IsPostLoadPending()
        {
            return postLoadPending;
        }

        // The splash starts it: the in-game sounds and the play level.
        public IEnumerator LoadFirstLevel()
        {
            GameAudio.LoadGameSounds();
            levelLoaded = false;
            if (Application.mirelVersion != kAdditiveLoadVersion)
            {
                AsyncOperation load = Application.LoadLevelAsync(kPlayLevelName);
                if (load == null)
                {
                    LevelFailed(kPlayLevelName);
                    yield break;
                }
                yield return load;
            }
            else
                Application.LoadLevelAdditive(kPlayLevelName);
            if (GameObject.Find(BlockPicker.kPlayFieldObject) == null)
            {
                LevelFailed(kPlayLevelName);
                yield break;
            }
            levelLoaded = true;
            AchievementTracker.Evaluate(35, 0);
            AchievementTracker.Evaluate(0, 0);
            postLoadPending = true;

            if (UsageRequestDue(ProfileManager.analyticsEnabled, SysInfoLibPlugin.SI_IsConnectedToWeb() ? 1 : 0,
                                SysInfoLibPlugin.SI_GetPlatform()))
            {
                WWW request = new WWW(SysInfoLibPlugin.SI_GetAsynchHostRoot(0) + kUsagePath);
                yield return request;
                MetricsPlugin.MP_LogEvent(kUsageEvent, "", 0);
            }
        }

        // The launch's usage request goes out only with analytics on, a
        // connection, and on the phone and tablet platforms.
        public static bool UsageRequestDue(bool analyticsEnabled, int connected, int platform)
        {
            return analyticsEnabled && connected == 1 && platform != 11 && platform != 12;
        }

        // A level that does not load ends the splash and leads back to the
        // main menu, where the loader would otherwise wait for ever.
        public bool levelLoadFailed;

        private void LevelFailed(string level)
        {
            Debug.LogError("The level '" + level + "' could not be loaded: back to the main menu");
            levelLoadFailed = true;
            GameObject splash = GameObject.Find(StartupSplash.kObjectName);
            if (splash != null)
                Object.Destroy(splash);
            GoHome();
        }

        // The front end starts it: the splash level, which loads the game.
        public IEnumerator LoadGameLevel()
        {
            levelLoadFailed = false;
            FrontEndPreloader.Release();
            if (Application.mirelVersion != kAdditiveLoadVersion)
            {
                AsyncOperation load = Application.LoadLevelAsync(kSplashLevel);
                if (load == null)
                {
                    LevelFailed("level " + kSplashLevel);
                    yield break;
                }
                yield return load;
            }
            else
                Application.LoadLevelAdditive(kSplashLevel);
            postLoadPending = true;
        }
    }
}
