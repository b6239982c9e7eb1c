using System;
using System.Globalization;
using MirelEngine;

namespace Vexil
{
    // The in-game interface's multi-player overlays: the swaying stack of
    // both multi-player games, and in the online game the status line, the
    // counter, the pulsing bubble with the opponent's message, the waiting
    // indicator, the two-button prompt and the turn banner.
    public partial class InGameInterface
    {
        // Messages: a five-character prefix, then a picture number or the
        // URL-escaped text.
        public const string kPicturePrefix = "<pic>";
        public const string kTextPrefix = "<txt>";
        public const string kPicturePathPrefix = "Hud/Picture";
        // The status line while the player moves a block (and in the frames
        // after the move is sent, under the waiting indicator).
        public const string kWaitingStatus = "Your move";
        public const string kStatusLeadIn = "Playing ";
        public const string kStatusTail = "";
        public const string kWaitingBase = "Waiting";
        public const string kWaitingDot = ".";
        // Longer received texts are cut (by whole characters) before they
        // are laid out: the sender cuts its texts as well, but the message
        // comes from the other device.
        public const int kMessageCharacters = 128;
        public const int kWrapWidth = 30;

        // The overlay step of a frame, in either multi-player game.
        partial void UpdateOverlays()
        {
            if (appController == null)
                return;
            if (appController.IsDuoModeA())
                UpdateLocalOverlays();
            else if (appController.IsDuoModeB())
                UpdateOnlineOverlays();
        }

        private void UpdateLocalOverlays()
        {
            int b = gameplayController.GetState() == GameplayController.kSettling ? 3 : 0;
            if (overlayState == b)
                return;
            if (b == 0)
            {
                HideQuad(8);
                HideQuad(9);
                HideQuad(10);
                HideQuad(11);
            }
            else
            {
                quadVisible[8] = quadVisible[9] = quadVisible[10] = true;
                ShowQuad(11);
            }
            QuadBuilder.UpdateVertices(hudMesh);
            overlayState = b;
        }

        private void UpdateOnlineOverlays()
        {
            int state = gameplayController.GetState();
            int a, b;
            if (Time.deltaTime == 0f)
            {
                a = 0;
                b = 0;
            }
            else if (state == 5 || state == 6 || state == 7 || state == 9 || state == 13 || state == 14)
            {
                a = 1;
                b = 0;
            }
            else if (state == 4)
            {
                a = statusState;
                b = 3;
            }
            else if (state == 10)
            {
                a = statusState;
                b = 0;
            }
            else if (state == 15)
            {
                a = 2;
                b = 1;
            }
            else
            {
                a = 0;
                b = 0;
            }
            if (statusState != a)
            {
                if (a == 0)
                    SetStatusText("");
                else if (a == 1)
                    SetStatusText(kWaitingStatus);
                else
                    SetStatusText(kStatusLeadIn + asyncClient.GetCurrentGameLabel() + kStatusTail);
                statusState = a;
            }
            if (overlayState != b)
            {
                detailText.guiText.text = "";
                if (b == 0)
                {
                    for (int i = 8; i <= 12; ++i)
                        HideQuad(i);
                }
                else if (b == 1)
                {
                    for (int i = 8; i <= 11; ++i)
                        HideQuad(i);
                    quadVisible[12] = true;
                }
                else
                {
                    quadVisible[8] = quadVisible[9] = quadVisible[10] = true;
                    ShowQuad(11);
                    HideQuad(12);
                }
                QuadBuilder.UpdateVertices(hudMesh);
                overlayState = b;
            }
            if (quadVisible[12])
                UpdateBubble();
            else
                DropReceivedMessage();
            UpdatePicturePanel();
            bool waiting = false;
            if (!promptOpen && !panelOpen)
            {
                int client = asyncClient.state;
                waiting = client == 9 || client == 10 || client == 13 || client == 14 || client == 16 || client == 18
                          || client == 19 || ((client == 0 || client == 12) && state == 9);
            }
            if (!promptOpen && asyncClient.IsResultPending())
            {
                promptOpen = true;
                pressedQuad = releasedQuad = -1;
                ShowPrompt();
            }
            if (waitingShown != waiting)
            {
                waitingShown = waiting;
                waitingText.gameObject.active = waiting;
            }
            UpdateIconStack();
            if (bannerTime > 0f && state != 15 && state != 0 && state != 2)
            {
                bannerTime -= Mathf.Max(Time.deltaTime, 0.05f);
                bannerQuad.gameObject.active = true;
            }
            else
                bannerQuad.gameObject.active = false;
            if (waitingShown)
            {
                dotsPhase += 0.05f;
                if (dotsPhase >= 4f)
                    dotsPhase -= 4f;
                waitingText.guiText.text = WaitingText(dotsPhase);
            }
            if (promptOpen)
                UpdatePromptInput();
        }

        // The waiting text with 0 to 3 dots by the phase.
        public static string WaitingText(float phase)
        {
            string text = kWaitingBase;
            for (int i = 0; i < (int)phase; ++i)
                text += kWaitingDot;
            return text;
        }

        private void UpdateBubble()
        {
            Vector2 half = InfoTextDisplay.atlasHalfSizes[37];
            Vector3 size = new Vector3(half.x * 1.75f, half.y * 1.75f, 0f);
            Vector3 centre = new Vector3(bubbleCentre.x, bubbleCentre.y, 5f) - size * 0.5f;
            float factor = 1f + 0.1f * Mathf.PeriodicWave(5f * Time.time);
            QuadBuilder.SetQuadCentred(hudMesh, 12, centre, size * factor);
            QuadBuilder.UpdateVertices(hudMesh);
            string message = asyncClient.TakeReceivedMessage();
            if (message == null)
                return;
            int picture = PictureNumber(message, pictureCount);
            if (picture >= 0)
            {
                DropReceivedMessage();
                receivedPicture = (Texture2D)Resources.Load(kPicturePathPrefix + picture.ToString(CultureInfo.InvariantCulture));
                receivedPictureQuad = QuadBuilder.CreateImageQuad(receivedPicture, hudLayer, ApplicationController.layoutScale.x,
                                                                  ApplicationController.layoutScale.y);
                receivedPictureQuad.gameObject.transform.position = QuadBuilder.ToScreenFraction(new Vector3(130f, 45f, 5f));
                receivedPictureQuad.gameObject.active = true;
                return;
            }
            string text = ReceivedText(message);
            if (text == null)
                return;
            receivedText.guiText.text = text;
            Rect r = receivedText.guiText.GetScreenRect();
            receivedText.gameObject.transform.position = QuadBuilder.ToScreenFraction(
                new Vector3(160f - ApplicationController.referenceScale.x * r.width / 2f, 55f, 5f));
            receivedText.gameObject.active = true;
        }

        // The picture number of a picture message: ASCII digits only, below
        // the count; -1 for anything else (also for another kind of message).
        public static int PictureNumber(string message, int count)
        {
            if (!message.StartsWith(kPicturePrefix, StringComparison.Ordinal))
                return -1;
            string digits = message.Substring(kPicturePrefix.Length);
            if (digits.Length == 0 || digits.Length > 9)
                return -1;
            int n = 0;
            foreach (char c in digits)
            {
                if (c < '0' || c > '9')
                    return -1;
                n = n * 10 + (c - '0');
            }
            return n < count ? n : -1;
        }

        // The text of a text message as shown: decoded, masked, cut to whole
        // characters and wrapped; null for a message that is not a text or
        // has nothing after its prefix.
        public static string ReceivedText(string message)
        {
            if (!message.StartsWith(kTextPrefix, StringComparison.Ordinal) || message.Length == kTextPrefix.Length)
                return null;
            string text = CachedRemoteText.Censor(WWW.UnescapeUrlText(message.Substring(kTextPrefix.Length)));
            return CachedRemoteText.WrapText(CutToCharacters(text, kMessageCharacters), kWrapWidth);
        }

        // At most n characters of the text, never half of a surrogate pair.
        public static string CutToCharacters(string text, int n)
        {
            if (text.Length <= n)
                return text;
            if (char.IsHighSurrogate(text[n - 1]))
                --n;
            return text.Substring(0, n);
        }

        private void DropReceivedMessage()
        {
            receivedPicture = null;
            if (receivedPictureQuad != null)
            {
                receivedPictureQuad.gameObject.active = false;
                Destroy(receivedPictureQuad.gameObject);
                receivedPictureQuad = null;
            }
            if (receivedText != null)
                receivedText.gameObject.active = false;
        }

        private void UpdateIconStack()
        {
            if (!promptOpen && !panelOpen && !waitingShown)
            {
                if (!gameplayController.IsButtonPanelOpen())
                    infoDisplay.HideIcons();
                return;
            }
            float x = ApplicationController.GetResolutionMode() == 42 ? 32f : 10f;
            if (promptOpen)
                infoDisplay.ShowIconStack(new Vector3(x, 300f, 3f), 1, false);
            else if (waitingShown)
                infoDisplay.ShowIconStack(new Vector3(x, 210f, 3f), 0, false);
            else
                infoDisplay.ShowIconStack(new Vector3(x, 340f, 3f), 3, false);
        }

        private void UpdatePromptInput()
        {
            Vector3 p = pointerInput.GetPosition(0);
            if (pointerInput.WasPressed(0))
                pressedQuad = HitTestPromptButtons(p);
            if (!pointerInput.WasReleased(0))
                return;
            releasedQuad = HitTestPromptButtons(p);
            if (releasedQuad == -1 || releasedQuad != pressedQuad)
                return;
            promptOpen = false;
            HidePrompt();
            if (releasedQuad == 1)
                asyncClient.RequestNextGameStep();
            else
                asyncClient.ContinueAfterResult();
        }

        public void ShowPrompt()
        {
            if (promptText.gameObject.active)
                return;
            promptText.gameObject.transform.position = QuadBuilder.ToScreenFraction(new Vector3(55f, 270f, 4f));
            promptText.gameObject.active = true;
            promptButtons[0].gameObject.active = true;
            promptButtons[1].gameObject.active = true;
            enabled = true;
        }

        public void HidePrompt()
        {
            if (!promptText.gameObject.active)
                return;
            promptText.gameObject.active = false;
            promptButtons[0].gameObject.active = false;
            promptButtons[1].gameObject.active = false;
        }

        // The prompt button that contains the screen point (pixels, y up);
        // button 1 where both do, -1 for neither.
        public int HitTestPromptButtons(Vector3 p)
        {
            int hit = -1;
            for (int i = 0; i < 2; ++i)
                if (promptButtons[i] != null && promptButtons[i].guiTexture.HitTest(p, hudCamera))
                    hit = i;
            return hit;
        }

        // The sway step: the three stack sprites swing sideways by up to
        // 3 reference pixels with the tower's wobble.
        partial void SwayStack()
        {
            if (!IsMultiPlayer(appController) || !quadVisible[8])
                return;
            for (int i = 2; i >= 0; --i)
            {
                swayPhases[i] += 2f * Time.deltaTime;
                if (swayPhases[i] >= 2f * (float)Math.PI)
                    swayPhases[i] -= 2f * (float)Math.PI;
            }
            float amplitude = SwayAmplitude(towerBuilder.wobble);
            PlaceSwayQuad(8, 3, swayPhases[2], 24f, amplitude);
            PlaceSwayQuad(9, 4, swayPhases[1], 32f, amplitude);
            PlaceSwayQuad(10, 5, swayPhases[0], 40f, amplitude);
            QuadBuilder.UpdateVertices(hudMesh);
        }

        public static float SwayAmplitude(float wobble)
        {
            return Mathf.Min(3f, Mathf.Abs(wobble));
        }

        private void PlaceSwayQuad(int quad, int sprite, float phase, float top, float amplitude)
        {
            Vector2 size = InfoTextDisplay.atlasHalfSizes[sprite];
            float x = swayBaseX + Mathf.PeriodicWave(phase) * amplitude;
            QuadBuilder.SetQuadLeft(hudMesh, quad, new Vector3(x - size.x, top - size.y, 5f), new Vector3(size.x, size.y, 0f));
        }
    }
}
