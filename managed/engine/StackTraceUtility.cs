using System;
using System.Diagnostics;
using System.Reflection;
using System.Text;

namespace MirelEngine
{
    // Turns managed stack traces and exceptions into the engine's
    // one-line-per-frame text. The native exception logger calls these by
    // name and reads a frame's location as "(at <path>:<line>)".
    public static class StackTraceUtility
    {
        private static string projectPathPrefix = "";

        // The engine's frame form: Namespace.Class:Method(Type, Type) (at path:line)
        private const string kLocationOpener = " (at ";
        private const char kClassMethodSeparator = ':';
        private const char kParameterListOpener = '(';
        private const char kParameterListCloser = ')';
        private const string kParameterSeparator = ", ";
        private const string kMessageSeparator = ": ";
        private const string kRethrowPrefix = "Rethrow as ";
        // Debug's own frames say where a script logged, not where the log
        // call is implemented: they lose their location.
        private const string kLocationlessClass = "Debug";

        // What the runtime writes into its own traces:
        //   "  at Namespace.Class.Method (Type name) [0x0001b] in /path/File.cs:12 "
        private const string kFramePrefix = "at ";
        private const string kOffsetMarker = " [0";
        private const char kOffsetCloser = ']';
        private const char kBracketOpener = '[';
        private const string kLocationSeparator = " in ";
        private const string kUnknownFile = " in <filename unknown>:0";
        // Lines the runtime adds between the frames of a rethrown exception.
        private const string kSectionLinePrefix = "--- End of sta";
        // Everything below the trace extraction itself is dropped.
        private const string kExtractionFramePrefix = "at MirelEngine.StackTraceUtility.ExtractStackTrace";
        // Where a system frame's location is cut when a script frame follows.
        private const string kLocationCut = " (at";
        // Runtime-generated frames that say nothing to a script author.
        private static readonly string[] kDroppedLineMarkers = {
            "(wrapper managed-to-native)",
            "(wrapper delegate-invoke)",
            "(wrapper runtime-invoke)",
        };
        private static readonly string[] kEngineFramePrefixes = {
            "MirelEngine.", "MirelEditor.", "System.", "MirelScript.Lang.", "Boo.Lang.", "MirelEditorInternal.",
        };

        public static void SetProjectFolder(string folder)
        {
            projectPathPrefix = folder;
        }

        public static string ExtractStackTrace()
        {
            StackTrace trace = new StackTrace(1, true);
            return FormatFrames(trace);
        }

        public static string ExceptionToText(object exception)
        {
            string message;
            string stackTrace;
            ExtractStringFromExceptionInternal(exception, out message, out stackTrace);
            return message + "\n" + stackTrace;
        }

        public static void ExtractStringFromExceptionInternal(object exceptiono, out string message, out string stackTrace)
        {
            if (exceptiono == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with a null exception");
            Exception exception = exceptiono as Exception;
            if (exception == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with an object that is not an exception");

            StringBuilder builder = new StringBuilder(exception.StackTrace == null ? 512 : exception.StackTrace.Length * 2);
            message = "";
            string traceString = "";
            while (exception != null)
            {
                // An exception that was never thrown has no trace: it adds nothing.
                string ownTrace = exception.StackTrace ?? "";
                if (traceString.Length == 0)
                    traceString = ownTrace;
                else
                    traceString = ownTrace + "\n" + traceString;

                string text = exception.GetType().Name;
                string exceptionMessage = exception.Message;
                if (exceptionMessage != null && exceptionMessage.Trim().Length != 0)
                    text = text + kMessageSeparator + exceptionMessage;
                message = text;

                if (exception.InnerException != null)
                    traceString = kRethrowPrefix + text + "\n" + traceString;
                exception = exception.InnerException;
            }

            builder.Append(traceString);
            builder.Append('\n');
            builder.Append(FormatFrames(new StackTrace(1, true)));
            stackTrace = builder.ToString();
        }

        public static string FormatFrames(StackTrace trace)
        {
            StringBuilder builder = new StringBuilder(255);
            for (int i = 0; i < trace.FrameCount; i++)
            {
                StackFrame frame = trace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null)
                    continue;
                Type classType = method.DeclaringType;
                if (classType == null)
                    continue;

                string ns = classType.Namespace;
                if (!string.IsNullOrEmpty(ns))
                {
                    builder.Append(ns);
                    builder.Append('.');
                }
                builder.Append(classType.Name);
                builder.Append(kClassMethodSeparator);
                builder.Append(method.Name);
                builder.Append(kParameterListOpener);
                ParameterInfo[] parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; p++)
                {
                    if (p != 0)
                        builder.Append(kParameterSeparator);
                    builder.Append(parameters[p].ParameterType.Name);
                }
                builder.Append(kParameterListCloser);

                string fileName = frame.GetFileName();
                if (fileName != null && !(classType.Name == kLocationlessClass && classType.Namespace == "MirelEngine"))
                {
                    builder.Append(kLocationOpener);
                    if (fileName.StartsWith(projectPathPrefix))
                        fileName = fileName.Substring(projectPathPrefix.Length);
                    builder.Append(fileName);
                    builder.Append(kClassMethodSeparator);
                    builder.Append(frame.GetFileLineNumber().ToString());
                    builder.Append(kParameterListCloser);
                }
                builder.Append('\n');
            }
            return builder.ToString();
        }

        public static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
        {
            if (oldString == null)
                return string.Empty;

            string[] split = oldString.Split('\n');
            StringBuilder builder = new StringBuilder(oldString.Length);
            for (int i = 0; i < split.Length; i++)
                split[i] = split[i].Trim();

            for (int i = 0; i < split.Length; i++)
            {
                string newLine = split[i];
                if (newLine.Length == 0 || newLine[0] == '\n')
                    continue;
                if (newLine.StartsWith(kSectionLinePrefix))
                    continue;
                if (stripEngineInternalInformation && newLine.StartsWith(kExtractionFramePrefix))
                    break;

                if (stripEngineInternalInformation && i < split.Length - 1 && IsEngineFrameLine(newLine))
                {
                    if (IsEngineFrameLine(split[i + 1]))
                        continue;
                    int cut = newLine.IndexOf(kLocationCut, StringComparison.Ordinal);
                    if (cut != -1)
                        newLine = newLine.Substring(0, cut);
                }

                if (ContainsDroppedMarker(newLine))
                    continue;
                if (stripEngineInternalInformation && newLine.StartsWith(kBracketOpener.ToString()) &&
                    newLine.EndsWith(kOffsetCloser.ToString()))
                    continue;

                if (newLine.StartsWith(kFramePrefix))
                    newLine = newLine.Remove(0, kFramePrefix.Length);

                int offsetStart = newLine.IndexOf(kOffsetMarker, StringComparison.Ordinal);
                int offsetEnd = -1;
                if (offsetStart != -1)
                    offsetEnd = newLine.IndexOf(kOffsetCloser, offsetStart);
                if (offsetStart != -1 && offsetEnd > offsetStart)
                    newLine = newLine.Remove(offsetStart, offsetEnd - offsetStart + 1);

                newLine = newLine.Replace(kUnknownFile, "");
                newLine = newLine.Replace(projectPathPrefix, "");
                newLine = newLine.Replace('\\', '/');

                int locationStart = newLine.LastIndexOf(kLocationSeparator, StringComparison.Ordinal);
                if (locationStart != -1)
                {
                    // This runtime names a frame without debug information by
                    // its module ID ("in <0f3a...>:0"): such a frame has no
                    // location to show.
                    if (locationStart + kLocationSeparator.Length < newLine.Length &&
                        newLine[locationStart + kLocationSeparator.Length] == '<')
                    {
                        newLine = newLine.Substring(0, locationStart);
                    }
                    else
                    {
                        newLine = newLine.Remove(locationStart, kLocationSeparator.Length);
                        newLine = newLine.Insert(locationStart, kLocationOpener);
                        newLine = newLine + kParameterListCloser;
                    }
                }

                builder.Append(newLine);
                builder.Append('\n');
            }
            return builder.ToString();
        }

        private static bool ContainsDroppedMarker(string line)
        {
            for (int i = 0; i < kDroppedLineMarkers.Length; i++)
            {
                if (line.IndexOf(kDroppedLineMarkers[i], StringComparison.Ordinal) != -1)
                    return true;
            }
            return false;
        }

        internal static bool IsEngineFrameLine(object line)
        {
            string text = (string)line;
            for (int i = 0; i < kEngineFramePrefixes.Length; i++)
            {
                if (text.StartsWith(kEngineFramePrefixes[i]))
                    return true;
            }
            return false;
        }
    }
}
