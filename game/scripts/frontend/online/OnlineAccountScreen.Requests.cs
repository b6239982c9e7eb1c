using MirelEngine;

namespace Vexil
{
    // The account screen's requests, one phase at a time: the name check,
    // then the registration of a free name, then the sign-in (from the
    // registration's success, with the screen closed and the online games
    // list opening, or from an existing account, with the screen waiting).
    // Each phase reads the online client every frame and the shown box's
    // countdown: a quick answer waits until its notice has been up 3 s (2 s
    // for no answer), a request still running after 30 s fails, and an
    // answer the phase has no reaction for ends it with an error box.
    public partial class OnlineAccountScreen
    {
        // Message ids of the front end's table, with this screen's texts
        // where the table's are another screen's.
        public const int kSigningInMessage = 1, kCheckingMessage = 2, kSuggestionsMessage = 4, kNameTakenMessage = 5,
                         kNotRegisteredMessage = 6, kLoginRefusedMessage = 7, kServerProblemMessage = 8,
                         kRequestFailedMessage = 16, kSocialOfferMessage = 24, kAccountProblemMessage = 26,
                         kMarkedNameMessage = 40, kSocialLoginMessage = 41, kSocialLoginFailedMessage = 13;
        public const string kSuggestionsText = "This name is taken. See names like it?";
        public const string kNotRegisteredText = "This account could not be made.";
        public const string kLoginRefusedText = "The name or the password is wrong.";
        public const string kSocialOfferText = "Use your social network name?";
        public const string kAccountProblemText = "Please update the game to play online.";
        public const string kMarkedNameText = "Please choose a name of your own.";
        public const string kSocialLoginText = "Logging in to the social network...";
        public const string kSocialLoginFailedText = "Could not log in to the social network: please type a name.";
        public const string kUnexpectedText = "Something went wrong. Please try again.";

        // The countdown of the box's 30 seconds at which it has been up for
        // 2 s, 3 s and the requests' time-out.
        public const float kShownTwoSeconds = 28f, kShownThreeSeconds = 27f, kTimedOut = 0f;

        private void ShowBox(int message, string text, int buttons)
        {
            FrontEnd.ShowPopup(message, text, buttons, 0);
        }

        private float BoxTime()
        {
            return FrontEnd.GetPopupTimer();
        }

        private int Code()
        {
            return HasClient() ? AsyncClient.GetErrorCode() : 5;
        }

        private void ClearError()
        {
            if (HasClient())
                AsyncClient.ClearErrorCode();
        }

        private bool Busy()
        {
            return HasClient() && AsyncClient.IsAccountBusy();
        }

        // Requests run as coroutines of the online client, so that they
        // outlive the screen; tests take them in hand.
        public static System.Action<AsyncPlayClient, System.Collections.IEnumerator> startRequest;

        private void Run(System.Collections.IEnumerator request)
        {
            if (HasClient())
                startRequest(AsyncClient, request);
        }

        public void StartCheck()
        {
            CloseMode = 1;
            Checking = true;
            ShowBox(kCheckingMessage, "", FrontEndController.kPopupNotice);
            if (HasClient())
                Run(AsyncClient.AsyncRequest05(NameText, PasswordForRequests()));
        }

        private void StartRegistration()
        {
            Registering = true;
            if (HasClient())
                Run(AsyncClient.AsyncRequest06(NameText, PasswordForRequests(), HardwareId));
        }

        private void StartSignIn()
        {
            if (HasClient())
                Run(AsyncClient.AsyncRequest03(NameText, PasswordForRequests(), HardwareId));
        }

        // A marked name that the server will not take is forgotten.
        private void ResetMarkedName()
        {
            ProfileManager.SetAccountName(null);
            ProfileManager.SetAccountPassword(null);
            NameText = "";
            SecondNameText = "";
            ProfileManager.SetFlag3(false);
            RefreshNameState();
            FrontEnd.HidePopup();
            MarkedName = false;
        }

        // The typed name and the digest of the typed second text go into the
        // profile; with nothing typed the profile keeps its digest.
        private void StoreNames()
        {
            ProfileManager.SetAccountName(NameText);
            if (!string.IsNullOrEmpty(SecondNameText))
                ProfileManager.SetAccountPassword(SecondNameText);
            // A typed address is how other players find this one by mail:
            // the client registers its digest when the profile has no
            // address of its own (the text itself is never kept). A second
            // text that is no address is not offered to the search.
            if (!string.IsNullOrEmpty(SecondNameText) && SecondNameText.IndexOf('@') > 0 && HasClient())
                AsyncClient.typedAddressDigest = AsyncPlayClient.AddressDigest(SecondNameText);
            if (string.IsNullOrEmpty(SecondNameText) && string.IsNullOrEmpty(ProfileManager.GetAccountPassword()))
                ProfileManager.SetFlag3(false);
        }

        private void EndWithUnexpectedAnswer(string phase, int code)
        {
            Debug.LogWarning("The account " + phase + " ended with an unexpected answer " + code);
            ClearError();
            ShowBox(kRequestFailedMessage, kUnexpectedText, FrontEndController.kPopupOk);
        }

        public void UpdateRequests()
        {
            if (Checking)
                UpdateChecking();
            if (Registering)
                UpdateRegistering();
            if (SigningIn)
                UpdateSigningIn();
        }

        private void UpdateChecking()
        {
            float shown = BoxTime();
            if (shown <= kShownTwoSeconds && Code() == 5)
            {
                Checking = false;
                ShowBox(kServerProblemMessage, "", FrontEndController.kPopupOk);
                ClearError();
                return;
            }
            if (Busy())
            {
                if (shown <= kTimedOut)
                {
                    Checking = false;
                    ShowBox(kServerProblemMessage, "", FrontEndController.kPopupOk);
                    ClearError();
                }
                return;
            }
            if (shown > kShownThreeSeconds)
                return;
            int code = Code();
            switch (code)
            {
            case 3:
            case 4:
                Checking = false;
                StartRegistration();
                break;
            case 11:
                Checking = false;
                if (MarkedName)
                {
                    ResetMarkedName();
                    ShowBox(kMarkedNameMessage, kMarkedNameText, FrontEndController.kPopupOk);
                }
                else if (AsyncClient.SuggestionCount() > 0)
                    ShowBox(kSuggestionsMessage, kSuggestionsText, FrontEndController.kPopupTwoButtons);
                else
                    ShowBox(kNameTakenMessage, "", FrontEndController.kPopupOk);
                ClearError();
                break;
            case 12:
                ClearError();
                Checking = false;
                ShowBox(kAccountProblemMessage, kAccountProblemText, FrontEndController.kPopupOk);
                break;
            default:
                Checking = false;
                EndWithUnexpectedAnswer("check", code);
                break;
            }
        }

        private void UpdateRegistering()
        {
            float shown = BoxTime();
            if (shown <= kShownTwoSeconds && Code() == 5)
            {
                Registering = false;
                ShowBox(kServerProblemMessage, "", FrontEndController.kPopupOk);
                ClearError();
                return;
            }
            if (Busy())
            {
                if (shown <= kTimedOut && FrontEnd.GetPopupId() != kServerProblemMessage)
                {
                    Registering = false;
                    ShowBox(kServerProblemMessage, "", FrontEndController.kPopupOk);
                    ClearError();
                }
                return;
            }
            int code = Code();
            if (code == 0)
            {
                // Registered: the buttons hide at once, the screen closes once
                // the notice has been seen.
                Leaving = true;
                if (shown > kShownThreeSeconds)
                    return;
                FrontEnd.HidePopup();
                Registering = false;
                StoreNames();
                ShowBox(kSigningInMessage, "", FrontEndController.kPopupNotice);
                StartSignIn();
                Close();
                FrontEnd.StartDuoSessionB();
                return;
            }
            if (shown > kShownThreeSeconds)
                return;
            Registering = false;
            switch (code)
            {
            case 2:
                if (MarkedName)
                {
                    ResetMarkedName();
                    ShowBox(kMarkedNameMessage, kMarkedNameText, FrontEndController.kPopupOk);
                }
                else
                    ShowBox(kLoginRefusedMessage, kLoginRefusedText, FrontEndController.kPopupOk);
                ClearError();
                break;
            case 3:
                SigningIn = true;
                ShowBox(kSigningInMessage, "", FrontEndController.kPopupNotice);
                StartSignIn();
                StoreNames();
                break;
            case 8:
                if (MarkedName)
                    ResetMarkedName();
                ShowBox(kNotRegisteredMessage, kNotRegisteredText, FrontEndController.kPopupOk);
                ClearError();
                break;
            case 12:
                ClearError();
                ShowBox(kAccountProblemMessage, kAccountProblemText, FrontEndController.kPopupOk);
                break;
            default:
                EndWithUnexpectedAnswer("registration", code);
                break;
            }
        }

        private void UpdateSigningIn()
        {
            float shown = BoxTime();
            if (HasClient() && AsyncClient.IsSignedIn())
            {
                Leaving = true;
                if (shown > kShownThreeSeconds)
                    return;
                SigningIn = false;
                FrontEnd.HidePopup();
                Close();
                FrontEnd.StartDuoSessionB();
                return;
            }
            if (shown > kShownThreeSeconds)
                return;
            int code = Code();
            switch (code)
            {
            case 0:
                // Still on its way: the sign-in gives up with the others'
                // time-out.
                if (shown <= kTimedOut)
                {
                    SigningIn = false;
                    ShowBox(kServerProblemMessage, "", FrontEndController.kPopupOk);
                }
                break;
            case 2:
                SigningIn = false;
                ShowBox(kLoginRefusedMessage, kLoginRefusedText, FrontEndController.kPopupOk);
                ClearError();
                ProfileManager.SetAccountName("");
                ProfileManager.SetAccountPassword(null);
                ProfileManager.SetFlag3(false);
                break;
            case 5:
                ClearError();
                SigningIn = false;
                ShowBox(kServerProblemMessage, "", FrontEndController.kPopupOk);
                break;
            case 4:
                SigningIn = false;
                ClearError();
                FrontEnd.HidePopup();
                break;
            case 12:
                ClearError();
                SigningIn = false;
                ShowBox(kAccountProblemMessage, kAccountProblemText, FrontEndController.kPopupOk);
                break;
            default:
                SigningIn = false;
                EndWithUnexpectedAnswer("sign-in", code);
                break;
            }
        }
    }
}
