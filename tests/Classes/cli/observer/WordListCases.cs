using System;
using System.IO;
using MirelEngine;
using Vexil;

namespace VexilTests
{
    // The word list of the level's application object, in the run with
    // VEXIL_OBSERVE=words: the online-play host root and the reachability
    // come from the run's settings file (without one the device is
    // offline). Once the list is in, or after kWaitFrames without one, it
    // logs "words" (loaded, pattern count, a typed text masked, whether the
    // cache file exists) and quits.
    public class WordListCases
    {
        private const int kWaitFrames = 300;
        private bool m_Done;

        public void Frame(int frame)
        {
            if (m_Done || (!CachedRemoteText.loaded && frame < kWaitFrames))
                return;
            m_Done = true;
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            TowerObserver.Log(new TowerObserver.Json("words")
                                  .Add("frame", frame)
                                  .Add("onApplication", application.GetComponent(typeof(CachedRemoteText)) != null)
                                  .Add("loaded", CachedRemoteText.loaded)
                                  .Add("patterns", CachedRemoteText.patternCount)
                                  .Add("censored", CachedRemoteText.Censor("xabcx and AbC"))
                                  .Add("wrapped", CachedRemoteText.WrapText("aaaaa bbbbb", 10).Replace("\n", "|"))
                                  .Add("cacheFile", File.Exists(CachedRemoteText.CachePath)));
            Application.Quit();
        }
    }
}
