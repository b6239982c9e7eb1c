using System.Collections.Generic;
using System.Reflection;
using System.Reflection.Emit;

namespace Vexil
{
    // Has the runtime compile the methods of a list of classes before their
    // first call, so that the frame that first runs them (a screen's first
    // frame) does not wait for the compiler. The runtime compiles a method
    // when its code address is asked for (its PrepareMethod compiles
    // nothing); the methods of the classes nested in a class (its
    // coroutines' and lambdas' classes) come with it. Generic code is
    // compiled for the instantiations listed (a closed generic class such as
    // List<Rect>); open generic methods are passed over.
    //
    // What those methods call is compiled too, read from their code: the
    // engine's methods, the framework's (an array's Clone, a float's
    // Equals), and the generic methods and classes they use, instantiated as
    // they use them (Array.Sort<Rect>, List<Rect>.Enumerator), which no list
    // of classes can name. The calls of what is called are followed a few
    // levels deep within the game's and the engine's code and within generic
    // instantiations (where Array.Sort<Rect> does its work); the framework's
    // other code is compiled where it is called from ours, not followed.
    //
    // Either at once (Compile: the listed classes' own methods, what they
    // call being left to the next warm-up that steps, first in its turn) or
    // a share at a time (Next), one class's method list being read only when
    // its turn comes. A share is a budget of compiler work: each method
    // counts its code's size and a fixed cost, and reading the calls of a
    // method compiled already a quarter of that, so that a frame that meets
    // a large method compiles fewer beside it.
    public class ScriptWarmUp
    {
        private const BindingFlags kDeclared = BindingFlags.Instance | BindingFlags.Static | BindingFlags.Public |
                                               BindingFlags.NonPublic | BindingFlags.DeclaredOnly;
        // A method's compile counted in code bytes: its own bytes and this
        // much for the compiler's setting up, whatever the method's size.
        public const int kMethodCost = 100;
        // How many calls deep from a listed class's methods their callees
        // are compiled; within generic instantiations, twice that (a sort's
        // helpers call each other several levels down).
        private const int kCallDepth = 4;

        // Every class and method compiled once for the run, whichever list
        // reached it.
        private static readonly Dictionary<System.Type, bool> s_Seen = new Dictionary<System.Type, bool>();
        private static readonly Dictionary<System.IntPtr, bool> s_SeenMethods = new Dictionary<System.IntPtr, bool>();
        // The assemblies whose code is followed call by call: the game's and
        // the engine's.
        private static readonly Assembly[] s_OwnCode = { typeof(ScriptWarmUp).Assembly,
                                                         typeof(MirelEngine.Object).Assembly };

        private struct Pending
        {
            public MethodBase Method;
            public int Depth;
            // Compiled already (by Compile): only its calls are left.
            public bool Compiled;
        }

        // What Compile compiled, whose calls are still to be read.
        private static readonly List<Pending> s_CallsToRead = new List<Pending>();

        private readonly System.Type[] m_Types;
        private int m_NextType;
        // Taken from the end: a method's callees are compiled right after it.
        private readonly List<Pending> m_Methods = new List<Pending>();

        public ScriptWarmUp(System.Type[] types)
        {
            m_Types = types;
        }

        public bool Done
        {
            get { return m_Methods.Count == 0 && s_CallsToRead.Count == 0 && m_NextType >= m_Types.Length; }
        }

        // Compiles methods until their cost (code bytes and kMethodCost each)
        // reaches BUDGET, at least one; false once none is left.
        public bool Next(int budget)
        {
            int spent = 0;
            while (spent < budget)
            {
                if (m_Methods.Count == 0)
                {
                    if (s_CallsToRead.Count > 0)
                    {
                        m_Methods.AddRange(s_CallsToRead);
                        s_CallsToRead.Clear();
                        m_Methods.Reverse();
                        continue;
                    }
                    if (m_NextType >= m_Types.Length)
                        return false;
                    AddMethods(m_Types[m_NextType++], m_Methods);
                    continue;
                }
                Pending next = m_Methods[m_Methods.Count - 1];
                m_Methods.RemoveAt(m_Methods.Count - 1);
                if (next.Compiled)
                    spent += (kMethodCost + ReadCalls(next.Method, next.Depth, m_Methods)) / 4;
                else
                    spent += kMethodCost + CompileMethod(next.Method, next.Depth, m_Methods);
            }
            return !Done;
        }

        // Every method of TYPES, now; their calls are compiled by the next
        // warm-up's steps.
        public static void Compile(System.Type[] types)
        {
            var methods = new List<Pending>();
            foreach (System.Type type in types)
                AddMethods(type, methods);
            for (int i = methods.Count - 1; i >= 0; --i)
            {
                CompileMethod(methods[i].Method, 0, null);
                s_CallsToRead.Add(new Pending { Method = methods[i].Method, Depth = 0, Compiled = true });
            }
        }

        private static void AddMethods(System.Type type, List<Pending> methods)
        {
            if (type == null || type.ContainsGenericParameters || s_Seen.ContainsKey(type))
                return;
            s_Seen.Add(type, true);
            // Nested classes first: taken from the end, the class's own
            // methods come before them.
            foreach (System.Type nested in type.GetNestedTypes(BindingFlags.Public | BindingFlags.NonPublic))
                AddMethods(nested, methods);
            foreach (ConstructorInfo constructor in type.GetConstructors(kDeclared))
                Add(constructor, 0, methods);
            MethodInfo[] declared = type.GetMethods(kDeclared);
            for (int i = declared.Length - 1; i >= 0; --i)
                Add(declared[i], 0, methods);
        }

        private static void Add(MethodBase method, int depth, List<Pending> methods)
        {
            if (method == null || !Compilable(method) || s_SeenMethods.ContainsKey(method.MethodHandle.Value))
                return;
            s_SeenMethods.Add(method.MethodHandle.Value, true);
            methods.Add(new Pending { Method = method, Depth = depth });
        }

        // Code of its own to compile: not abstract, not open generic, not a
        // call into a native library (whose stub would look the library up
        // before the game asks for it), and not an array's accessor, which
        // the runtime makes at the call (asked for its address, it looks for
        // a native function that does not exist and says so). A class's
        // static constructor is left to the runtime, which runs it when the
        // class is first used.
        private static bool Compilable(MethodBase method)
        {
            System.Type type = method.DeclaringType;
            return !method.IsAbstract && !method.ContainsGenericParameters &&
                   (method.Attributes & MethodAttributes.PinvokeImpl) == 0 &&
                   !(method.IsStatic && method.IsConstructor) && (type == null || !type.IsArray);
        }

        // Compiles METHOD and queues what it calls in METHODS when its calls
        // are to be followed (with no METHODS, nothing is read); the size of
        // its code.
        private static int CompileMethod(MethodBase method, int depth, List<Pending> methods)
        {
            try
            {
                method.MethodHandle.GetFunctionPointer();
            }
            catch (System.Exception)
            {
                // A method the runtime cannot compile ahead of its call is
                // compiled at the call, as without the warm-up; the call
                // reports what is wrong with it.
                return 0;
            }
            return methods != null ? ReadCalls(method, depth, methods) : 0;
        }

        // Queues what METHOD calls when its calls are to be followed from
        // DEPTH; the size of its code.
        private static int ReadCalls(MethodBase method, int depth, List<Pending> methods)
        {
            byte[] code = null;
            try
            {
                MethodBody body = method.GetMethodBody();
                code = body != null ? body.GetILAsByteArray() : null;
            }
            catch (System.Exception)
            {
                // No code to read: nothing it calls is compiled ahead.
            }
            if (code == null)
                return 0;
            if (depth < 2 * kCallDepth && Followed(method, depth))
                AddCallees(method, code, depth + 1, methods);
            return code.Length;
        }

        private static bool Followed(MethodBase method, int depth)
        {
            System.Type type = method.DeclaringType;
            if (method.IsGenericMethod || (type != null && type.IsGenericType))
                return true;
            if (depth >= kCallDepth)
                return false;
            foreach (Assembly own in s_OwnCode)
                if (method.Module.Assembly == own)
                    return true;
            return false;
        }

        // The methods METHOD's code calls, makes delegates of or constructs.
        // A virtual call on a value type (a "constrained" call, such as a
        // colour's Equals) runs the value type's own method where it has
        // one.
        private static void AddCallees(MethodBase method, byte[] code, int depth, List<Pending> methods)
        {
            System.Type type = method.DeclaringType;
            System.Type[] typeArguments = type != null && type.IsGenericType ? type.GetGenericArguments() : null;
            System.Type[] methodArguments = method.IsGenericMethod ? method.GetGenericArguments() : null;
            Module module = method.Module;
            System.Type constrained = null;
            int at = 0;
            while (at < code.Length)
            {
                int value = code[at++];
                if (value == 0xFE && at < code.Length)
                    value = 0x100 | code[at++];
                OperandType operand = Instructions.Operands[value];
                if ((Instructions.Calls[value] || value == kConstrained) && at + 4 <= code.Length)
                {
                    try
                    {
                        int token = System.BitConverter.ToInt32(code, at);
                        if (value == kConstrained)
                            constrained = module.ResolveType(token, typeArguments, methodArguments);
                        else
                            Add(OwnMethod(constrained, module.ResolveMethod(token, typeArguments, methodArguments)),
                                depth, methods);
                    }
                    catch (System.Exception)
                    {
                        // A call the runtime cannot resolve here is left to
                        // the runtime at the call.
                    }
                    if (value != kConstrained)
                        constrained = null;
                }
                at += OperandSize(operand, code, at);
            }
        }

        // The "constrained." prefix, in Instructions' numbering.
        private const int kConstrained = 0x116;

        // The method a value type TYPE has of its own in CALLED's place, else
        // CALLED.
        private static MethodBase OwnMethod(System.Type type, MethodBase called)
        {
            if (type == null || !type.IsValueType || called == null || called.IsConstructor)
                return called;
            ParameterInfo[] parameters = called.GetParameters();
            var types = new System.Type[parameters.Length];
            for (int i = 0; i < types.Length; ++i)
                types[i] = parameters[i].ParameterType;
            MethodInfo own = type.GetMethod(called.Name, kDeclared, null, types, null);
            return own != null ? own : called;
        }

        // The code's instructions: what follows each one (indexed by its
        // byte, 0x100 and up for the two-byte ones) and whether it names a
        // method that is run or made a delegate of. Made when code is first
        // read (in an idle frame), not when Compile runs at start-up.
        private static class Instructions
        {
            public static readonly OperandType[] Operands = new OperandType[0x200];
            public static readonly bool[] Calls = new bool[0x200];

            static Instructions()
            {
                for (int i = 0; i < Operands.Length; ++i)
                    Operands[i] = OperandType.InlineNone;
                foreach (FieldInfo field in typeof(OpCodes).GetFields(BindingFlags.Public | BindingFlags.Static))
                {
                    if (field.FieldType != typeof(OpCode))
                        continue;
                    OpCode op = (OpCode)field.GetValue(null);
                    int value = op.Size == 1 ? (op.Value & 0xFF) : (0x100 | (op.Value & 0xFF));
                    Operands[value] = op.OperandType;
                    Calls[value] = op.OperandType == OperandType.InlineMethod;
                }
            }
        }

        private static int OperandSize(OperandType operand, byte[] code, int at)
        {
            switch (operand)
            {
            case OperandType.InlineNone:
                return 0;
            case OperandType.ShortInlineBrTarget:
            case OperandType.ShortInlineI:
            case OperandType.ShortInlineVar:
                return 1;
            case OperandType.InlineVar:
                return 2;
            case OperandType.InlineI8:
            case OperandType.InlineR:
                return 8;
            case OperandType.InlineSwitch:
            {
                int targets = at + 4 <= code.Length ? System.BitConverter.ToInt32(code, at) : -1;
                return targets >= 0 && targets <= (code.Length - at - 4) / 4 ? 4 + 4 * targets : code.Length - at;
            }
            default:
                return 4;
            }
        }
    }
}
