using System.Collections.Generic;
using MirelEngine;

namespace Vexil
{
    // A short notice that slides up from the bottom edge of the screen,
    // stays and slides back down: an awarded achievement (icon and title),
    // the tracker's unlock notice (kind 0) or the online client's notice
    // (kind 1, which takes its turn but draws nothing). Each notice is a game
    // object of its own that survives level loads; a ticket drawn at creation
    // puts it in the queue, only the banner holding the current ticket ages
    // and draws, and a finished banner destroys itself and passes the turn
    // on. A banner destroyed before its end gives up its turn.
    public class PopupBanner : MonoBehaviour
    {
        public const string kAchievementObject = "AchievementBanner", kNoticeObject = "NoticeBanner";
        public const string kUnlockIconPath = "BannerIcons/unlock", kOnlineIconPath = "BannerIcons/online";
        public const string kUnlockText = "New games are ready on the main menu!";
        public const string kOnlineLead = "", kOnlineMiddle = " played ", kOnlineTail = " layers";
        // Real seconds a frame may add to a banner's age.
        public const float kMaxStep = 0.05f;

        public Texture2D icon;
        public GUIStyle style;
        public string text = "";
        public float duration = 3f;
        public float slideTime = 0.5f;
        public int id;
        public float age;
        public bool online;
        public bool hidden;
        public int ticket;

        public static int nextTicket, currentTicket;
        // Tickets whose banners went before their turn came.
        private static HashSet<int> droppedTickets = new HashSet<int>();
        private bool m_Finished;

        // ---- creation ----

        private static PopupBanner Create(string objectName)
        {
            GameObject holder = new GameObject(objectName);
            PopupBanner banner = (PopupBanner)holder.AddComponent(typeof(PopupBanner));
            DontDestroyOnLoad(holder);
            return banner;
        }

        public static void ShowAchievement(int number)
        {
            PopupBanner banner = Create(kAchievementObject);
            banner.BeginAchievement(number);
            banner.gameObject.active = true;
            AchievementTracker.Evaluate(8, number);
            PlayEffect(32);
            ProfileManager.SetNewAchievementNotice(true);
            banner.text = ProfileManager.AchievementTitle(number);
        }

        public static PopupBanner ShowOnlineNotice(int kind)
        {
            PopupBanner banner = Create(kNoticeObject);
            banner.BeginNotice(kind);
            banner.gameObject.active = true;
            Vector3 p = banner.transform.position;
            banner.transform.position = new Vector3(p.x, p.y, 10f);
            if (kind == 0)
            {
                banner.text = kUnlockText;
                PlayEffect(32);
            }
            else
            {
                AsyncPlayClient client = FindClient();
                banner.text = kOnlineLead + (client != null ? client.CurrentGameText() : "") + kOnlineMiddle
                              + (client != null ? client.CurrentGameValue() : 0) + kOnlineTail;
                PlayEffect(4);
            }
            return banner;
        }

        // The fields of a new achievement banner and its place in the queue.
        public void BeginAchievement(int number)
        {
            id = number;
            online = false;
            hidden = false;
            Setup();
            TakeTicket();
        }

        public void BeginNotice(int kind)
        {
            id = kind;
            online = true;
            hidden = kind == 1;
            Setup();
            TakeTicket();
        }

        // The next place in the queue.
        public void TakeTicket()
        {
            ticket = nextTicket++;
        }

        public void Setup()
        {
            age = 0f;
            string path = IconPath();
            icon = path != null ? (Texture2D)Resources.Load(path, typeof(Texture2D)) : null;
            if (online && id == 1)
                duration = 5f;
            style = new GUIStyle();
            style.normal.background = null;
            style.normal.textColor = Color.black;
            ApplicationController app = FindController();
            if (app != null)
                style.font = app.primaryFont;
            style.alignment = 4;
            style.wordWrap = true;
        }

        public string IconPath()
        {
            if (online)
                return id == 0 ? kUnlockIconPath : kOnlineIconPath;
            return ProfileManager.AchievementIconPath(id);
        }

        // ---- queue ----

        void Update()
        {
            ApplicationController app = FindController();
            if (Step(app != null ? app.GetRealDeltaTime() : 0f))
                Destroy(gameObject);
        }

        // Ages the banner when its turn has come, by at most kMaxStep of the
        // real frame time; true once it has run its time and handed the turn
        // on.
        public bool Step(float realDelta)
        {
            if (m_Finished || ticket != currentTicket)
                return false;
            age += Mathf.Min(realDelta, kMaxStep);
            if (age < duration)
                return false;
            icon = null;
            style = null;
            m_Finished = true;
            PassTurn();
            return true;
        }

        void OnDestroy()
        {
            GiveUpTurn();
        }

        // A banner that goes before its end (destroyed by something else)
        // does not hold the queue: its turn passes at once when it is
        // current, or is skipped when it comes.
        public void GiveUpTurn()
        {
            if (m_Finished)
                return;
            m_Finished = true;
            if (ticket == currentTicket)
                PassTurn();
            else if (ticket > currentTicket)
                droppedTickets.Add(ticket);
        }

        private static void PassTurn()
        {
            currentTicket += 1;
            while (droppedTickets.Remove(currentTicket))
                currentTicket += 1;
        }

        public bool IsCurrent()
        {
            return !m_Finished && ticket == currentTicket;
        }

        // ---- drawing ----

        void OnGUI()
        {
            if (hidden || Event.current.type != EventType.Repaint || !IsCurrent())
                return;
            ApplicationController app = FindController();
            if (app == null)
                return;
            GUI.skin = app.primarySkin;
            BannerLayout layout = Layout(app.layoutWidth, app.layoutHeight);
            if (app.bannerTopTexture != null)
                GUI.DrawTexture(layout.top, app.bannerTopTexture);
            if (app.bannerBodyTexture != null)
                GUI.DrawTexture(layout.body, app.bannerBodyTexture);
            if (icon != null)
                GUI.DrawTexture(layout.icon, icon);
            DrawShadowedLabel(layout.text, text, style);
        }

        // Where the banner's parts lie on a GUI screen of Ws x Hs pixels at
        // its present age.
        public struct BannerLayout
        {
            public Rect top, body, icon, text;
            public float slide;
        }

        public float SlideFraction()
        {
            if (age < slideTime)
                return age / slideTime;
            if (age < duration - slideTime)
                return 1f;
            return 1f - (age - (duration - slideTime)) / slideTime;
        }

        public BannerLayout Layout(int screenWidth, int screenHeight)
        {
            BannerLayout layout = new BannerLayout();
            float w = (screenWidth / 6) * 5;
            float h = screenHeight / 6;
            float k = SlideFraction();
            layout.slide = k;
            float x = (screenWidth - w) / 2f;
            float y = screenHeight - h * k;
            layout.top = new Rect(x, y, w, h / 4f);
            layout.body = new Rect(x, y + h / 4f, w, 3f * h / 4f);
            float iconWidth = w / 4.75f;
            float iconHeight = online ? iconWidth * 0.66f : iconWidth;
            layout.icon = new Rect(x + w / 14f, y + (h - iconHeight) / 2f, iconWidth, iconHeight);
            float textLeft = layout.icon.right + w / 20f;
            layout.text = new Rect(textLeft, y, x + w - w / 20f - textLeft, h - w / 20f);
            return layout;
        }

        public void DrawShadowedLabel(Rect rect, string label, GUIStyle labelStyle)
        {
            labelStyle.normal.textColor = Color.black;
            GUI.Label(new Rect(rect.x + 1f, rect.y + 1f, rect.width, rect.height), label, labelStyle);
            labelStyle.normal.textColor = Color.white;
            GUI.Label(rect, label, labelStyle);
        }

        // ---- partners ----

        private static GameObject FindApplication()
        {
            return GameObject.Find(TowerBuilder.kApplicationObject);
        }

        private static ApplicationController FindController()
        {
            GameObject application = FindApplication();
            return application != null
                       ? (ApplicationController)application.GetComponent(typeof(ApplicationController))
                       : null;
        }

        private static AsyncPlayClient FindClient()
        {
            GameObject application = FindApplication();
            return application != null ? (AsyncPlayClient)application.GetComponent(typeof(AsyncPlayClient)) : null;
        }

        private static void PlayEffect(int clip)
        {
            GameObject application = FindApplication();
            GameAudio audio = application != null ? (GameAudio)application.GetComponent(typeof(GameAudio)) : null;
            if (audio != null)
                GameAudio.PlaySound(1, clip, 1f, 1f, false);
        }
    }
}
