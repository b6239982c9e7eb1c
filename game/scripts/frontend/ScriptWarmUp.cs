using System.Collections.Generic;
using System.Reflection;

namespace Vexil
{
    // Has the runtime compile the methods of a list of classes before their
    // first call, so that the frame that first runs them (a screen's first
    // frame) does not wait for the compiler. The runtime compiles a method
    // when its code address is asked for (its PrepareMethod compiles
    // nothing); the methods of the classes nested in a class (its
    // coroutines' and lambdas' classes) come with it. Generic
    // code is compiled for the instantiations listed (a closed generic class
    // such as List<Rect>); open generic methods are passed over.
    //
    // Either all at once (Compile) or a few methods at a time (Next), one
    // class's method list being read only when its turn comes, so that no
    // step costs much more than the others.
    public class ScriptWarmUp
    {
        private const BindingFlags kDeclared = BindingFlags.Instance | BindingFlags.Static | BindingFlags.Public |
                                               BindingFlags.NonPublic | BindingFlags.DeclaredOnly;

        // Every class compiled once for the run, whichever list named it.
        private static readonly Dictionary<System.Type, bool> s_Seen = new Dictionary<System.Type, bool>();

        private readonly System.Type[] m_Types;
        private int m_NextType;
        private readonly List<MethodBase> m_Methods = new List<MethodBase>();
        private int m_NextMethod;

        public ScriptWarmUp(System.Type[] types)
        {
            m_Types = types;
        }

        public bool Done
        {
            get { return m_NextMethod >= m_Methods.Count && m_NextType >= m_Types.Length; }
        }

        // Compiles up to COUNT more methods; false once none is left.
        public bool Next(int count)
        {
            while (count > 0)
            {
                if (m_NextMethod >= m_Methods.Count)
                {
                    m_Methods.Clear();
                    m_NextMethod = 0;
                    if (m_NextType >= m_Types.Length)
                        return false;
                    AddMethods(m_Types[m_NextType++], m_Methods);
                    continue;
                }
                CompileMethod(m_Methods[m_NextMethod++]);
                --count;
            }
            return !Done;
        }

        // Every method of TYPES, now.
        public static void Compile(System.Type[] types)
        {
            var warmUp = new ScriptWarmUp(types);
            while (warmUp.Next(int.MaxValue))
            {
            }
        }

        private static void AddMethods(System.Type type, List<MethodBase> methods)
        {
            if (type == null || type.ContainsGenericParameters || s_Seen.ContainsKey(type))
                return;
            s_Seen.Add(type, true);
            foreach (MethodInfo method in type.GetMethods(kDeclared))
                if (Compilable(method))
                    methods.Add(method);
            foreach (ConstructorInfo constructor in type.GetConstructors(kDeclared))
                if (!constructor.IsStatic)
                    methods.Add(constructor);
            foreach (System.Type nested in type.GetNestedTypes(BindingFlags.Public | BindingFlags.NonPublic))
                AddMethods(nested, methods);
        }

        // Code of its own to compile: not abstract, not open generic, and not
        // a call into a native library (whose stub would look the library
        // up before the game asks for it). A class's static constructor is
        // left to the runtime, which runs it when the class is first used.
        private static bool Compilable(MethodInfo method)
        {
            return !method.IsAbstract && !method.ContainsGenericParameters &&
                   (method.Attributes & MethodAttributes.PinvokeImpl) == 0;
        }

        private static void CompileMethod(MethodBase method)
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
            }
        }
    }
}
