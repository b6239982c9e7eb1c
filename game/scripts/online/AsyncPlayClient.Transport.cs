using System;
using System.Collections;
using System.Globalization;
using System.Security.Cryptography;
using System.Text;
using MirelEngine;

namespace Vexil
{
    // Request signing and transport: every request is a form post to the
    // online-play host root, led by the client version and closed by the
    // digest of its values and the shared secret; replies are plain text
    // lines opened by a status prefix.
    public partial class AsyncPlayClient
    {
        private static readonly string[] s_StatusPrefixes = {
            WireFormat.StatusPrefix1, WireFormat.StatusPrefix2, WireFormat.StatusPrefix3,
            WireFormat.StatusPrefix4, WireFormat.StatusPrefix5, WireFormat.StatusPrefix6,
        };

        // SHA-1 of the text's UTF-8 bytes as 40 lowercase hexadecimal digits;
        // null reads as the empty text.
        public static string ComputeHash(string text)
        {
            if (string.IsNullOrEmpty(text))
                text = "";
            byte[] digest;
            using (SHA1 sha = SHA1.Create())
                digest = sha.ComputeHash(new UTF8Encoding(false).GetBytes(text));
            StringBuilder hex = new StringBuilder(40);
            foreach (byte b in digest)
                hex.Append(Convert.ToString(b, 16).PadLeft(2, '0'));
            return hex.ToString();
        }

        // What a request carries for a password: the digest of the
        // profile's form of it (the profile keeps only the digest of the
        // lower-case password), whether the password was just typed or is
        // the profile's kept digest, so that an account made with a typed
        // password signs in with the kept one.
        public static string PasswordHash(string password)
        {
            string kept = ProfileManager.IsPasswordDigest(password) ? password : ProfileManager.PasswordDigest(password ?? "");
            return ComputeHash(kept);
        }

        // True when the reply opens with a status prefix; else logs it.
        public static bool ValidateReply(string reply)
        {
            if (reply != null)
            {
                foreach (string prefix in s_StatusPrefixes)
                    if (reply.StartsWith(prefix, StringComparison.Ordinal))
                        return true;
            }
            string shown = reply == null ? "" : reply.Length < 2 ? reply : reply.Substring(0, 2);
            Debug.LogError(WireFormat.InvalidReplyLog + shown);
            return false;
        }

        public void Fail(int code)
        {
            errorCode = code;
            SetState(ClientState.Idle);
        }

        public void Cancel()
        {
            Reset();
            errorCode = 5;
        }

        // ---- building requests ----

        // Numbers go out in the invariant culture whatever the device's.
        public static string Invariant(int value)
        {
            return value.ToString(CultureInfo.InvariantCulture);
        }

        public static string Invariant(float value)
        {
            return value.ToString(CultureInfo.InvariantCulture);
        }

        // Where the client reads the device's settings, its host root and
        // its identifier (the system-information module).
        public static Func<string, string> settings;
        public static Func<string> hostRoot;
        public static Func<string> hardwareId;

        // The shared secret: a setting of the device, never built in.
        public static string SigningSecret()
        {
            return settings("signing_secret") ?? "";
        }

        public static string ClientVersion()
        {
            string version = settings("app_version");
            if (string.IsNullOrEmpty(version))
                return "1";
            return version.Length > 3 ? version.Substring(0, 3) : version;
        }

        // ---- proving requests ----

        // The session token of the last sign-in: held in memory only (a
        // restart signs in again), never logged or shown. The server's
        // clock less the device's, in seconds, from the sign-in's reply or
        // a refusal of a request's time. Where the time and the nonces come
        // from (tests fix them).
        public static string sessionToken;
        public static long clockOffset;

        // Signed out: no session, no clock correction.
        public static void ForgetSession()
        {
            sessionToken = null;
            clockOffset = 0;
        }
        public static Func<long> clock = SystemClock;
        public static Func<string> newNonce = RandomNonce;

        private static long SystemClock()
        {
            return (long)(DateTime.UtcNow - new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc)).TotalSeconds;
        }

        private static string RandomNonce()
        {
            byte[] bytes = new byte[16];
            using (RandomNumberGenerator random = RandomNumberGenerator.Create())
                random.GetBytes(bytes);
            StringBuilder hex = new StringBuilder(32);
            foreach (byte b in bytes)
                hex.Append(b.ToString("x2", CultureInfo.InvariantCulture));
            return hex.ToString();
        }

        // A request's time and nonce, and the signature over the values,
        // the time and the nonce.
        private struct Proof
        {
            public string when, nonce, signature;
        }

        private static Proof Prove(string[] values)
        {
            Proof proof;
            proof.when = (clock() + clockOffset).ToString(CultureInfo.InvariantCulture);
            proof.nonce = newNonce();
            string[] signedValues = new string[values.Length + 2];
            values.CopyTo(signedValues, 0);
            signedValues[values.Length] = proof.when;
            signedValues[values.Length + 1] = proof.nonce;
            proof.signature = Sign(signedValues);
            return proof;
        }

        // The request's time, a new nonce and (when signed in) the session
        // go in before the signature; the signature itself is returned for
        // the caller to add.
        public static string ProveForm(RequestForm form, params string[] values)
        {
            Proof proof = Prove(values);
            form.AddField(WireFormat.FieldRequestTime, proof.when);
            form.AddField(WireFormat.FieldNonce, proof.nonce);
            if (!string.IsNullOrEmpty(sessionToken))
                form.AddField(WireFormat.FieldSession, sessionToken);
            return proof.signature;
        }

        // The query parameters of the same proof for a GET: the time, the
        // nonce, the session and the signature.
        public static string ProveQuery(params string[] values)
        {
            Proof proof = Prove(values);
            return WireFormat.FieldRequestTime + "=" + proof.when + "&" + WireFormat.FieldNonce + "=" + proof.nonce +
                   "&" + WireFormat.FieldSession + "=" + Uri.EscapeDataString(sessionToken ?? "") + "&" +
                   WireFormat.FieldSignature + "=" + proof.signature;
        }

        // A sign-in's (or a new account's) session and the server's time.
        internal static void TakeSession(string token, string serverTime)
        {
            if (!string.IsNullOrEmpty(token))
                sessionToken = token;
            TakeServerTime(serverTime);
        }

        internal static void TakeServerTime(string serverTime)
        {
            long time;
            if (serverTime != null &&
                long.TryParse(serverTime, NumberStyles.None, CultureInfo.InvariantCulture, out time))
                clockOffset = time - clock();
        }

        // What a refusal tells of the proof: a stale request's reply has the
        // server's time; a request without a good session drops the token
        // (the next sign-in makes another) when it is the one the request
        // carried: a late refusal of a request sent before a sign-in again
        // ended leaves the new session.
        internal static void TakeRefusal(int code, Reply reply, string sentSession)
        {
            if (code == WireFormat.RefusalStaleRequest)
                TakeServerTime(reply.Line(2));
            else if (code == WireFormat.RefusalNoSession && sessionToken == sentSession)
                sessionToken = null;
        }

        // The digest of the values without separators, then the secret.
        public static string Sign(params string[] values)
        {
            StringBuilder input = new StringBuilder();
            foreach (string value in values)
                input.Append(value);
            input.Append(SigningSecret());
            return ComputeHash(input.ToString());
        }

        public static RequestForm NewForm()
        {
            RequestForm form = new RequestForm();
            form.AddField(WireFormat.FieldClientVersion, ClientVersion());
            return form;
        }

        public static string HostRoot()
        {
            return hostRoot();
        }

        // The last request's URL and form, as sent (for the tests of the
        // requests' fields).
        public static string lastUrl;
        public static RequestForm lastForm;

        // The engine's web request for a URL and a form, and the reading of
        // a finished one.
        public static Func<string, RequestForm, WWW> transport;
        public static Func<WWW, Reply> reader;

        // Posts the form to the live host root and path; null without a host.
        public static WWW Send(string path, RequestForm form)
        {
            lastUrl = HostRoot() + path;
            lastForm = form;
            if (string.IsNullOrEmpty(HostRoot()))
                return null;
            return transport(lastUrl, form);
        }

        // ---- reading replies ----

        // The reply of a finished request: null after a transport failure
        // (the error is set) or an invalid reply.
        public sealed class Reply
        {
            public bool networkFailure;
            public string text;
            public string[] lines;
            public string[] tokens;

            public bool Valid
            {
                get { return lines != null; }
            }

            // The integer of a line, or null when the line is missing or is no
            // number.
            public int? Int(int line)
            {
                return lines != null && line < lines.Length ? ParseInt(lines[line]) : null;
            }

            public string Line(int line)
            {
                return lines != null && line < lines.Length ? lines[line] : null;
            }
        }

        public static int? ParseInt(string text)
        {
            int value;
            if (text != null &&
                int.TryParse(text, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out value))
                return value;
            return null;
        }

        public static float? ParseFloat(string text)
        {
            float value;
            if (text != null && float.TryParse(text, NumberStyles.Float, CultureInfo.InvariantCulture, out value))
                return value;
            return null;
        }

        // Reads a finished request: a transport error, an empty or
        // unprefixed reply give a reply that is not valid.
        public static Reply ReadReply(WWW request)
        {
            Reply reply = new Reply();
            if (request == null || request.error != null)
            {
                reply.networkFailure = true;
                reply.text = request != null ? request.error : null;
                Debug.LogWarning("Game server request failed: " + (reply.text ?? "not sent"));
                return reply;
            }
            string text = request.text;
            return ReadReplyText(text);
        }

        public static Reply ReadReplyText(string text)
        {
            Reply reply = new Reply();
            reply.text = text;
            if (string.IsNullOrEmpty(text) || !ValidateReply(text))
                return reply;
            reply.lines = text.Split(WireFormat.LineSeparator[0]);
            reply.tokens = reply.lines[0].Split(WireFormat.TokenSeparator[0]);
            // The server's own storage failing is a failed request, as a
            // lost connection is, not a refusal of what was asked.
            if (reply.lines.Length > 1 && reply.lines[0] == "0" &&
                ParseInt(reply.lines[1]) == WireFormat.RefusalStorageFailed)
            {
                Debug.LogWarning("Game server request failed: the server's storage failed");
                return new Reply { networkFailure = true, text = text };
            }
            return reply;
        }

        // Sends the requests and waits for their answers.
        private RequestRunner m_Runner;

        public RequestRunner Runner
        {
            get { return m_Runner ?? (m_Runner = new RequestRunner(RealDeltaTime, Renewal)); }
        }

        // The client's one sign-in again after a refusal for want of a
        // session, which every request, the poll, the push fetch and the
        // picker wait on.
        private SessionRenewal m_Renewal;

        public SessionRenewal Renewal
        {
            get { return m_Renewal ?? (m_Renewal = new SessionRenewal(account.RenewSession, StartRoutine)); }
        }

        public static Reply Finished(WWW request)
        {
            return reader(request);
        }

        // A request that did not finish is given up; a given-up one reads
        // as cancelled (its error), never as a reply.
        public static Reply ReadFinished(WWW request)
        {
            if (request == null)
                return new Reply { networkFailure = true };
            if (request.error == null && !request.isDone)
                GiveUp(request);
            return ReadReply(request);
        }

        // Cancels a request that waited its whole time-out: the transfer
        // stops and the connection closes; its error then reads as
        // cancelled. The warning names the host's kind of request.
        public static void GiveUp(WWW request, string what = "Game server request")
        {
            Debug.LogWarning(what + " given up after " + Invariant(requestTimeout) + " s without a reply");
            request.Dispose();
        }
    }
}
