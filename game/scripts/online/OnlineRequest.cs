using System;
using System.Collections;
using MirelEngine;

namespace Vexil
{
    // What a finished request came to. Every failure carries the client's
    // result code: 5 when the transfer failed or the reply is not one of
    // the protocol's, else the server's code (5 when it gave none).
    public enum RequestAnswer
    {
        TransportFailed,
        Invalid,
        Refused,
        Unexpected,
        Succeeded,
    }

    public sealed class RequestOutcome
    {
        public RequestAnswer answer;
        public int code;
        public AsyncPlayClient.Reply reply;

        public bool Succeeded
        {
            get { return answer == RequestAnswer.Succeeded; }
        }

        public bool TransportFailed
        {
            get { return answer == RequestAnswer.TransportFailed; }
        }

        // Refused for want of a live session: it expired, or the server
        // forgot it (a restart with its sessions gone).
        public bool SessionLost
        {
            get { return answer == RequestAnswer.Refused && code == WireFormat.RefusalNoSession; }
        }

        // The reply's status line, read: refused, unexpected or succeeded.
        public bool HasStatus
        {
            get { return answer >= RequestAnswer.Refused; }
        }

        // Status 1 is a success and status 0 a refusal whose code follows;
        // a reply without a status number is invalid. Some replies open
        // with a list of tokens whose first one is the status. The session
        // is the one the request carried: a refusal for want of it drops it.
        public static RequestOutcome Of(AsyncPlayClient.Reply reply, bool statusIsFirstToken, string sentSession)
        {
            RequestOutcome outcome = new RequestOutcome { reply = reply, code = 5 };
            if (reply.networkFailure)
            {
                outcome.answer = RequestAnswer.TransportFailed;
                return outcome;
            }
            int? status = !reply.Valid               ? null
                          : statusIsFirstToken ? AsyncPlayClient.ParseInt(reply.tokens[0])
                                               : reply.Int(0);
            if (status == null)
                outcome.answer = RequestAnswer.Invalid;
            else if (status == 1)
                outcome.answer = RequestAnswer.Succeeded;
            else
            {
                outcome.answer = status == 0 ? RequestAnswer.Refused : RequestAnswer.Unexpected;
                outcome.code = reply.Int(1) ?? 5;
                if (status == 0)
                    AsyncPlayClient.TakeRefusal(outcome.code, reply, sentSession);
            }
            return outcome;
        }
    }

    // One signed form post to the online-play host: the client version
    // first, then the fields in the order they are added, the signature
    // where the request puts it.
    public sealed class OnlineRequest
    {
        public readonly string path;
        public readonly RequestForm form = AsyncPlayClient.NewForm();
        public bool statusIsFirstToken;
        // Signing in, making an account and checking a name need no session:
        // such a request is never answered by signing in again.
        public bool sessionFree;

        public OnlineRequest(string path)
        {
            this.path = path;
        }

        public OnlineRequest Field(string name, string value)
        {
            form.AddField(name, value);
            return this;
        }

        // The request's time, nonce and session, then the digest of the
        // values, the time, the nonce and the shared secret.
        public OnlineRequest Signature(params string[] values)
        {
            return Field(WireFormat.FieldSignature, AsyncPlayClient.ProveForm(form, values));
        }

        // The password's digest, when the account has a password.
        public OnlineRequest Password(string password)
        {
            if (!string.IsNullOrEmpty(password))
                Field(WireFormat.FieldPasswordHash, AsyncPlayClient.PasswordHash(password));
            return this;
        }

        public OnlineRequest StatusIsFirstToken()
        {
            statusIsFirstToken = true;
            return this;
        }

        public OnlineRequest SessionFree()
        {
            sessionFree = true;
            return this;
        }
    }

    // A request on its way: its web request, the session it went with and
    // how long it has waited.
    public sealed class RequestInFlight
    {
        public readonly WWW web;
        public readonly bool statusIsFirstToken;
        public readonly string session = AsyncPlayClient.sessionToken;
        private float m_Waited;

        public RequestInFlight(WWW web, bool statusIsFirstToken)
        {
            this.web = web;
            this.statusIsFirstToken = statusIsFirstToken;
        }

        // True while the request runs and has waited less than the request
        // time-out; a request that waited its whole time-out is given up
        // (its connection closes) and then reads as a transport failure.
        public bool StillWaiting(float frameSeconds, string what = "Game server request")
        {
            if (web == null || web.error != null || web.isDone)
                return false;
            if (m_Waited >= AsyncPlayClient.requestTimeout)
            {
                AsyncPlayClient.GiveUp(web, what);
                return false;
            }
            m_Waited += frameSeconds;
            return true;
        }

        public RequestOutcome Outcome()
        {
            return RequestOutcome.Of(AsyncPlayClient.Finished(web), statusIsFirstToken, session);
        }
    }

    // A request's coroutine, named for the request it runs (what the
    // scheduler and the logs show of it).
    public sealed class ClientRoutine : IEnumerator
    {
        public readonly string name;
        private readonly IEnumerator m_Steps;

        public ClientRoutine(string name, IEnumerator steps)
        {
            this.name = name;
            m_Steps = steps;
        }

        public object Current
        {
            get { return m_Steps.Current; }
        }

        public bool MoveNext()
        {
            return m_Steps.MoveNext();
        }

        public void Reset()
        {
            m_Steps.Reset();
        }

        public override string ToString()
        {
            return name;
        }
    }

    // Sends the client's requests and waits for their answers: each request
    // is prepared (built and signed) by its feature when its coroutine
    // first runs, sent here, waited on with the time-out (at least one
    // frame), and its answer handed back as an outcome. A request refused
    // for want of a session waits for the client's sign-in again and, with
    // a new session, is prepared and sent once more; a second such refusal
    // is the request's answer.
    public sealed class RequestRunner
    {
        private readonly Func<float> m_FrameSeconds;
        private readonly SessionRenewal m_Renewal;

        public RequestRunner(Func<float> frameSeconds, SessionRenewal renewal = null)
        {
            m_FrameSeconds = frameSeconds;
            m_Renewal = renewal;
        }

        public RequestInFlight Send(OnlineRequest request)
        {
            return new RequestInFlight(AsyncPlayClient.Send(request.path, request.form), request.statusIsFirstToken);
        }

        // The coroutine of one request: prepare gives the request (null: it
        // is not sent, the coroutine ends), answer takes its outcome (null:
        // the reply is not read), finish runs last on every path.
        public ClientRoutine Run(string name, Func<OnlineRequest> prepare, Action<RequestOutcome> answer = null,
                                 Action finish = null)
        {
            return new ClientRoutine(name, Steps(prepare, answer, finish));
        }

        private IEnumerator Steps(Func<OnlineRequest> prepare, Action<RequestOutcome> answer, Action finish)
        {
            try
            {
                OnlineRequest request = prepare();
                if (request == null)
                    yield break;
                RequestOutcome outcome;
                for (int attempt = 0;; ++attempt)
                {
                    RequestInFlight flight = Send(request);
                    do
                        yield return null;
                    while (flight.StillWaiting(m_FrameSeconds()));
                    outcome = flight.Outcome();
                    if (attempt > 0 || request.sessionFree || !outcome.SessionLost || m_Renewal == null)
                        break;
                    bool renewed = false;
                    IEnumerator renewal = m_Renewal.Wait(flight.session, ok => renewed = ok);
                    while (renewal.MoveNext())
                        yield return renewal.Current;
                    if (!renewed)
                        break;
                    // Built and signed anew: a new time, nonce and session.
                    request = prepare();
                    if (request == null)
                        yield break;
                }
                if (answer != null)
                    answer(outcome);
            }
            finally
            {
                if (finish != null)
                    finish();
            }
        }
    }
}
