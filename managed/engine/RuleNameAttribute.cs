using System;

namespace MirelEngine
{
    // The kinds of rule a RuleNameAttribute can name.
    public enum RuleKind
    {
        None,
        Naming,
        Usage,
        Performance,
        Serialization,
    }

    // Names a rule on the element it marks: the member name of a RuleKind,
    // or any text. Its text form is the name.
    public class RuleNameAttribute : Attribute
    {
        private readonly string m_Name;

        public RuleNameAttribute(RuleKind kind)
        {
            m_Name = kind.ToString();
        }

        public RuleNameAttribute(string name)
        {
            m_Name = name;
        }

        public override string ToString()
        {
            return m_Name;
        }
    }
}
