using System;
using System.Runtime.Serialization;

namespace MirelEngine
{
    // Raised by the engine for invalid input from scripts.
    [Serializable]
    public class MirelException : SystemException
    {
        private const int kResultCode = unchecked((int)0x80004003);

        public MirelException()
            : base("A Mirel runtime error occurred!")
        {
            HResult = kResultCode;
        }

        public MirelException(string message)
            : base(message)
        {
            HResult = kResultCode;
        }

        protected MirelException(SerializationInfo info, StreamingContext context)
            : base(info, context)
        {
        }
    }
}
