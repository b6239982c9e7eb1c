using System.Collections.Generic;
using MirelEngine;
using Vexil;
using Json = VexilTests.TowerObserver.Json;

namespace VexilTests
{
    // What the heads-up display shows, read from its components each frame
    // and logged as it changes: a "hud" line names the change as the
    // display's operation that makes it ("ShowPlayer:Ann", "BannerShown",
    // "SetStackCount:2" ...). Where play hands over to the front end, a
    // "frontEnd" line gives the application controller's screens and the
    // online client's state.
    public class HudView
    {
        private readonly QuadMarkerSpawner m_Spawner;
        private readonly Dictionary<string, string> m_Shown = new Dictionary<string, string>();
        private int m_Returns = -1;

        public HudView(GameObject gameplay)
        {
            m_Spawner = (QuadMarkerSpawner)gameplay.GetComponent(typeof(QuadMarkerSpawner));
        }

        public void Log(int frame)
        {
            InGameInterface face = HudSetup.interfaceAdded ? HudSetup.inGameInterface : null;
            string kind = !HudSetup.interfaceAdded ? "none" : face != null ? "interface" : HudSetup.gameHud != null ? "hud" : "none";
            string before;
            if (m_Shown.TryGetValue("kind", out before) && before != kind)
                foreach (string shown in new string[] { "score", "player", "turnEnd", "stack" })
                    m_Shown.Remove(shown);
            Change(frame, "kind", kind,
                   kind == "interface" ? "AddInGameInterface" : kind == "hud" ? "AddGameHud" : "RemoveInterface");
            if (face != null)
            {
                string score = face.counterText != null ? face.counterText.guiText.text : null;
                Change(frame, "score", score, "ShowScore:" + score);
                string player = face.statusText != null ? face.statusText.guiText.text : null;
                Change(frame, "player", player, "ShowPlayer:" + player);
                Change(frame, "turnEnd", face.panelOpen ? "open" : null, "ShowTurnEnd");
                string stack = face.stackCount >= 0 ? face.stackCount.ToString() : null;
                Change(frame, "stack", stack, "SetStackCount:" + stack);
            }
            string side = HudSetup.shownSide >= 0 ? HudSetup.shownSide.ToString() : null;
            Change(frame, "side", side, "ShowSide:" + side);
            bool banner = m_Spawner != null && m_Spawner.bannerQuad != null && m_Spawner.bannerQuad.gameObject.active;
            Change(frame, "banner", banner ? "shown" : "hidden", banner ? "BannerShown" : "BannerHidden");
            string message = InfoTextDisplay.message;
            Change(frame, "message", message ?? "", message != null ? "ShowMessage:" + message : "HideMessage");
            Change(frame, "backdrop", InfoTextDisplay.backdropShown ? "shown" : "hidden",
                   InfoTextDisplay.backdropShown ? null : "HideBackdrop");
            LogFrontEnd(frame);
        }

        // One line when a shown value changes; the first reading of a value
        // that shows nothing yet is kept silently, and a change to nothing
        // is logged only where the display has an operation for it.
        private void Change(int frame, string what, string value, string call)
        {
            string before;
            bool known = m_Shown.TryGetValue(what, out before);
            if (known && before == value)
                return;
            m_Shown[what] = value;
            if (call == null || value == null)
                return;
            if (!known && (value == "" || value == "hidden" || value == "none"))
                return;
            TowerObserver.Log(new Json("hud").Add("frame", frame).Add("call", call));
        }

        // The controller's returns to the front end: the screen it shows, how
        // many screens lie under it, and the online client's state and game
        // as play hands over.
        private void LogFrontEnd(int frame)
        {
            ApplicationController app = HudSetup.applicationController;
            if (app == null)
                return;
            if (m_Returns >= 0 && app.frontEndReturns != m_Returns)
            {
                AsyncPlayClient client = (AsyncPlayClient)app.GetComponent(typeof(AsyncPlayClient));
                Json line = new Json("frontEnd").Add("frame", frame).Add("screen", app.currentScreen)
                                .Add("depth", app.historyTop + 1);
                if (client != null)
                    line.Add("clientState", client.state).Add("clientGame", client.gameList.currentGameId);
                TowerObserver.Log(line);
            }
            m_Returns = app.frontEndReturns;
        }
    }
}
