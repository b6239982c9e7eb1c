using System;
using System.Collections.Generic;

namespace MirelEngine
{
    // What the native engine asks about the attributes of script classes.
    internal sealed partial class AttributeHelperEngine
    {
        // The types that the class and its bases up to MonoBehaviour require.
        // A class deriving directly from MonoBehaviour with one attribute gets
        // that attribute's three fields as they are, nulls included; every
        // other case collects the non-null fields, class first, then its
        // bases. Null when nothing is required.
        public static Type[] GetRequiredComponents(Type klass)
        {
            List<Type> required = null;
            Type monoBehaviour = typeof(MonoBehaviour);
            while (klass != null && klass != monoBehaviour)
            {
                object[] attributes = klass.GetCustomAttributes(typeof(RequiredComponentsAttribute), false);
                Type baseType = klass.BaseType;
                foreach (RequiredComponentsAttribute attribute in attributes)
                {
                    if (required == null && attributes.Length == 1 && baseType == monoBehaviour)
                        return new Type[] { attribute.m_Type0, attribute.m_Type1, attribute.m_Type2 };
                    if (required == null)
                        required = new List<Type>();
                    if (attribute.m_Type0 != null)
                        required.Add(attribute.m_Type0);
                    if (attribute.m_Type1 != null)
                        required.Add(attribute.m_Type1);
                    if (attribute.m_Type2 != null)
                        required.Add(attribute.m_Type2);
                }
                klass = baseType;
            }
            return required == null ? null : required.ToArray();
        }

        // Whether the class or one of its bases below MonoBehaviour carries
        // RunsInEditorAttribute.
        public static bool CheckIsEditorScript(Type klass)
        {
            Type monoBehaviour = typeof(MonoBehaviour);
            while (klass != null && klass != monoBehaviour)
            {
                if (klass.GetCustomAttributes(typeof(RunsInEditorAttribute), false).Length > 0)
                    return true;
                klass = klass.BaseType;
            }
            return false;
        }
    }
}
