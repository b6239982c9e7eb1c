using MirelEngine;

namespace Vexil
{
    // One row of an opponent list: the name, the status line under it, the
    // play button on the right, the remove button of the edit mode on the
    // left and a thin separator under the row.
    public class LobbyEntry
    {
        public GuiLabel NameLabel;
        public GuiLabel StatusLabel;
        public GuiButton PlayButton;
        public GuiButton RemoveButton;
        public GuiFramedImage Separator;

        // The name shortened to the label's width; the status as it is.
        public virtual void SetTexts(string name, string status)
        {
            NameLabel.SetTextFitted(name);
            StatusLabel.Text = status;
        }

        public virtual void SetVisible(bool visible, bool skipRemoveButton)
        {
            NameLabel.SetVisible(visible);
            StatusLabel.SetVisible(visible);
            PlayButton.SetVisible(visible);
            if (!skipRemoveButton)
                RemoveButton.SetVisible(visible);
            Separator.SetVisible(visible);
        }

        public virtual void CopyTextsFrom(LobbyEntry other)
        {
            NameLabel.SetText(other.NameLabel.Text);
            StatusLabel.SetText(other.StatusLabel.Text);
        }
    }

    // One tab of the opponent picker: the opponents of one source (the
    // profile's recent opponents, the social network's or the game centre's
    // friends who play), found and named step by step, then one row each.
    public class OpponentSource
    {
        public const int kRecent = 0, kSocial = 1, kGameCentre = 2;
        // States: never selected, finding the opponents (waiting for the
        // platform or a look-up batch), asking for their names, ready.
        public const int kIdle = 0, kFinding = 1, kNaming = 2, kReady = 3;

        public string[] Names;
        public string[] PlatformNames;
        public string[] StatusTexts;
        public int[] OpponentIds;
        public int[] PlatformIndexes;
        public LobbyEntry[] Rows;
        public GuiScrollList List;
        public WWW Request;
        public int Count;
        public int BatchStart;
        public int NextName;
        public int BatchEnd;
        public int ChosenRow;
        public bool RowsDirty;
        public int Kind;
        public int State;
        public float StatusTimer;
        public bool Changed;
        // A request was posted and its reply not yet taken (the engine's
        // request may be absent when it could not be made), and how long it
        // has waited.
        public bool Posted;
        public float RequestWaited;
        // The session the request went with. After a refusal for want of
        // one: whether this request has had its one try at a new session,
        // whether it waits for the client's sign-in again, and the refusal
        // kept for when that gives none.
        public string Session;
        public bool Resent, Renewing;
        public AsyncPlayClient.Reply HeldReply;

        public OpponentSource(int kind)
        {
            Kind = kind;
            State = kIdle;
            StatusTimer = 0f;
            Request = null;
            Count = 0;
            BatchStart = 0;
            NextName = 0;
            BatchEnd = 0;
            RowsDirty = false;
            Changed = true;
        }

        // Lets go of the request in flight, if any.
        public void DropRequest()
        {
            if (Request != null)
                Request.Dispose();
            Request = null;
            Posted = false;
            RequestWaited = 0f;
        }
    }

    // What the picker asks of the platforms: the social network's and the
    // game centre's sessions and friend lists. The player's modules answer;
    // tests put their own platform in its place.
    public class PickerPlatform
    {
        // Whether the source's friend list can be read now.
        public virtual bool Ready(int kind)
        {
            if (kind == OpponentSource.kSocial)
                return SocialLibPlugin.SL_IsLoggedIntoFacebook() && SocialLibPlugin.SL_HaveFacebookFriends();
            if (kind == OpponentSource.kGameCentre)
                return GCLibPlugin.GCLib_CheckSupported() && GCLibPlugin.GCLib_IsAuthenticated() &&
                       GCLibPlugin.GCLib_IsAllPlayerDataLoaded();
            return false;
        }

        public virtual int FriendCount(int kind)
        {
            if (kind == OpponentSource.kSocial)
                return SocialLibPlugin.SL_GetFacebookFriendCount();
            if (kind == OpponentSource.kGameCentre)
                return GCLibPlugin.GCLib_GetFriendCount();
            return 0;
        }

        public virtual string FriendId(int kind, int index)
        {
            return kind == OpponentSource.kSocial ? SocialLibPlugin.SL_GetFacebookFriendID(index)
                                                  : GCLibPlugin.GCLib_GetFriendPlayerID(index);
        }

        public virtual string FriendName(int kind, int index)
        {
            return kind == OpponentSource.kSocial ? SocialLibPlugin.SL_GetFacebookFriendName(index)
                                                  : GCLibPlugin.GCLib_GetFriendAlias(index);
        }

        // Starts the social network's log-in unless it runs or is done.
        public virtual void StartSocialLogIn()
        {
            if (!SocialLibPlugin.SL_IsLoggingIntoFacebook() && !SocialLibPlugin.SL_IsLoggedIntoFacebook())
                SocialLibPlugin.SL_LoginToFacebook();
        }

        // The game-centre tab is worth showing only with two friends or
        // more.
        public virtual bool GameCentreTabShown()
        {
            return GCLibPlugin.GCLib_CheckSupported() && GCLibPlugin.GCLib_IsAuthenticated() &&
                   GCLibPlugin.GCLib_GetFriendCount() >= 2;
        }
    }
}
