// Strings, arrays, class queries and direct calls across the boundary.

#include "TestSupport.h"

#include "Runtime/Mono/ManagedArgumentMatcher.h"
#include "Runtime/Mono/MonoUtility.h"

#include <limits>

namespace MirelTest
{

namespace
{

// An alias, not a subclass: the tests get their own suite name but share the ScriptingTest
// fixture, which supplies m_Manager.
typedef ScriptingTest ConversionTest;

TEST_F(ConversionTest, StringsCrossInUTF8AndUTF16BothWays)
{
    // Covers UTF-8 sequences of one, two, three and four bytes, and the empty string. The
    // four-byte ones are those that need two UTF-16 code units.
    const char* const texts[] = {
        "",
        "plain ascii",
        "caf\xC3\xA9",                        // U+00E9
        "\xE6\x97\xA5\xE6\x9C\xAC",           // two BMP characters
        "g\xF0\x9F\x98\x80 \xF0\x90\x8D\x88", // outside the basic plane: surrogate pairs
    };
    for (const char* text : texts)
    {
        MonoString* managed = CreateManagedString(text);
        ASSERT_NE(nullptr, managed);
        EXPECT_EQ(text, ConvertManagedString(managed)) << "UTF-8 round trip of '" << text << "'";
        const std::u16string utf16 = ManagedStringToUTF16(managed);
        // The length is given in UTF-16 code units, not in characters.
        MonoString* back = CreateManagedStringFromUTF16(utf16.data(), utf16.size());
        EXPECT_EQ(text, ConvertManagedString(back)) << "UTF-16 round trip of '" << text << "'";
    }
    // 0x1F600 - 0x10000 is 0xF600; its upper ten bits give 0xD83D and its lower ten bits 0xDE00,
    // hence the length of 2.
    const std::u16string pair = u"\U0001F600";
    MonoString* emoji = CreateManagedStringFromUTF16(pair.data(), pair.size());
    EXPECT_EQ(2, mono_string_length(emoji)) << "a character outside the basic plane is two code units";
    EXPECT_EQ("\xF0\x9F\x98\x80", ConvertManagedString(emoji));

    EXPECT_EQ("", ConvertManagedString(nullptr)) << "null gives the empty string";
    // 0xFF and 0xFE occur nowhere in UTF-8. The whole text is given up, not just the two bytes:
    // the length is 0, so "bad " is lost as well.
    MonoString* rejected = CreateManagedString("bad \xFF\xFE bytes");
    ASSERT_NE(nullptr, rejected) << "text the runtime rejects gives an empty string, never null";
    EXPECT_EQ(0, mono_string_length(rejected));
    EXPECT_EQ(0, mono_string_length(CreateManagedString(nullptr)));
    // The valid 'a' is lost together with the lone high surrogate, since the conversion yields all
    // of the text or none.
    const char16_t lone[] = {u'a', char16_t(0xD800)};
    EXPECT_EQ("", ConvertManagedString(CreateManagedStringFromUTF16(lone, 2)))
        << "an unpaired surrogate cannot become UTF-8";
}

TEST_F(ConversionTest, ShortAsciiStringsTakeTheFastPath)
{
    // The limit is inclusive: 256 characters still pass and 257 do not.
    std::string out;
    EXPECT_TRUE(ConvertManagedStringFast(CreateManagedString(std::string(256, 'a').c_str()), out))
        << "256 ASCII characters";
    EXPECT_EQ(std::string(256, 'a'), out);
    std::string untouched = "unchanged";
    EXPECT_FALSE(ConvertManagedStringFast(CreateManagedString(std::string(257, 'a').c_str()), untouched)) << "257";
    // The refusal comes at the third character, after two good ones, yet "ab" must not show up in
    // the output. A caller can therefore go on to the full converter with its string unchanged.
    EXPECT_FALSE(ConvertManagedStringFast(CreateManagedString("ab\xC3\xA9"), untouched)) << "a character above 127";
    EXPECT_EQ("unchanged", untouched);
    EXPECT_EQ(std::string(257, 'a'), ConvertManagedString(CreateManagedString(std::string(257, 'a').c_str())))
        << "the converter gives the same text";
}

TEST_F(ConversionTest, ArraysAreMadeWithTheRightLengths)
{
    const int numbers[] = {1, 2, 3};
    MonoArray* ints = CreateManagedArrayFromMemory(numbers, 3, mono_get_int32_class());
    ASSERT_EQ(3, GetManagedArrayLength(ints));
    EXPECT_EQ(3, GetManagedArrayElements<int>(ints)[2]);

    const float vectors[] = {1, 2, 3, 4, 5, 6};
    // The count is in elements, not floats or bytes: 2 elements of three floats use up all six
    // numbers.
    MonoArray* vector3s = CreateManagedArrayFromMemory(vectors, 2, m_Manager->GetCommonClasses().vector3);
    ASSERT_EQ(2, GetManagedArrayLength(vector3s));
    EXPECT_EQ(12, mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(vector3s))))
        << "a Vector3 element is three floats";
    // Read as plain floats, index 3 is the first component of the second vector.
    EXPECT_EQ(4.0f, GetManagedArrayElements<float>(vector3s)[3]);

    MonoArray* empty = CreateManagedArrayFromMemory(nullptr, 5, mono_get_int32_class());
    ASSERT_NE(nullptr, empty) << "a null source gives an empty array, not null";
    EXPECT_EQ(0, GetManagedArrayLength(empty));
    // A negative length counts as zero.
    EXPECT_EQ(0, GetManagedArrayLength(CreateManagedArrayFromMemory(numbers, -1, mono_get_int32_class())));
    EXPECT_EQ(0, GetManagedArrayLength(nullptr));
    // A null array has length 0 and a null element pointer, so a loop bounded by the length does
    // not touch the pointer.
    EXPECT_EQ(nullptr, GetManagedArrayElements<int>(nullptr));
}

TEST_F(ConversionTest, ManagedClassesMapToEngineClassIDs)
{
    EXPECT_EQ(TestScriptComponent::kClassID, GetClassIDOfManagedClass(ScriptClass("Fixtures", "MyScriptableObject")))
        << "a script derived from ScriptableObject counts as a script component";
    EXPECT_EQ(TestScriptComponent::kClassID, GetClassIDOfManagedClass(ScriptClass("Fixtures", "MyBehaviour")));
    EXPECT_EQ(TestCamera::kClassID, GetClassIDOfManagedClass(m_Manager->GetCommonClasses().camera));
    // 0 and -1 mean different things: 0 is the ID of the base engine object, -1 a class without an
    // engine counterpart or a null class. A caller must compare with -1 and not treat 0 as
    // failure.
    EXPECT_EQ(0, GetClassIDOfManagedClass(m_Manager->GetCommonClasses().engineObject));
    EXPECT_EQ(-1, GetClassIDOfManagedClass(mono_get_string_class()));
    EXPECT_EQ(-1, GetClassIDOfManagedClass(nullptr));

    EXPECT_TRUE(IsEngineClass(m_Manager->GetCommonClasses().camera));
    EXPECT_FALSE(IsEngineClass(m_Manager->GetCommonClasses().monoBehaviour))
        << "MonoBehaviour and what derives from it are scripts' classes";
    // Having a class ID is not enough: this class mapped to the script component's ID above, yet
    // it is not an engine class.
    EXPECT_FALSE(IsEngineClass(ScriptClass("Fixtures", "MyBehaviour")));
    EXPECT_FALSE(IsEngineClass(mono_get_string_class()));

    MonoClass* camera = m_Manager->GetCommonClasses().camera;
    // Builds the managed type object for the class, so that the lookup has to lead back to the
    // very same MonoClass pointer.
    MonoObject* typeObject =
        reinterpret_cast<MonoObject*>(mono_type_get_object(GetManagedDomain(), mono_class_get_type(camera)));
    EXPECT_EQ(camera, GetClassFromManagedType(typeObject));
    EXPECT_EQ(nullptr, GetClassFromManagedType(nullptr));
}

TEST_F(ConversionTest, ObjectsListsAndBooleans)
{
    MonoClass* withList = ScriptClass("Fixtures", "WithList");
    MonoClassField* numbers = mono_class_get_field_from_name(withList, "numbers");
    MonoType* listType = mono_field_get_type(numbers);
    // Takes both the kind of the type and the type itself. A field that is not a list gives null,
    // as the plain field shows below, so the result also tells whether the type is a list.
    MonoClassField* items = GetListItemsField(mono_type_get_type(listType), listType);
    ASSERT_NE(nullptr, items) << "the List`1 item array field";
    EXPECT_EQ(MONO_TYPE_SZARRAY, mono_type_get_type(mono_field_get_type(items)));
    MonoType* plainType = mono_field_get_type(mono_class_get_field_from_name(withList, "plain"));
    EXPECT_EQ(nullptr, GetListItemsField(mono_type_get_type(plainType), plainType)) << "not a list";

    // Boxing copies as many bytes from the address as the class says, so each variable needs the
    // matching native type: MonoBoolean for a boolean, int for an Int32.
    MonoBoolean yes = 1;
    MonoBoolean no = 0;
    int one = 1;
    EXPECT_TRUE(IsManagedBooleanTrue(mono_value_box(GetManagedDomain(), mono_get_boolean_class(), &yes)));
    EXPECT_FALSE(IsManagedBooleanTrue(mono_value_box(GetManagedDomain(), mono_get_boolean_class(), &no)));
    EXPECT_FALSE(IsManagedBooleanTrue(mono_value_box(GetManagedDomain(), mono_get_int32_class(), &one)))
        << "only a boxed boolean counts";
    EXPECT_FALSE(IsManagedBooleanTrue(nullptr));

    MonoClass* constructed = ScriptClass("Fixtures", "WithDefaultConstructor");
    MonoObject* object = CreateManagedObject(constructed);
    MonoClassField* value = mono_class_get_field_from_name(constructed, "value");
    // Starts at -1 so that the 0 below must have come from the object's zeroed memory.
    int read = -1;
    mono_field_get_value(object, value, &read);
    EXPECT_EQ(0, read) << "no constructor runs on creation";
    // Creation and construction are separate steps. Whoever creates an object this way has to make
    // this call before relying on what the constructor sets.
    CallDefaultConstructor(object);
    mono_field_get_value(object, value, &read);
    EXPECT_EQ(7, read) << "the default constructor ran";
    EXPECT_EQ(nullptr, CreateManagedObject(nullptr));
}

// The first parameter type of a corlib method, found by name and count.
MonoType* FirstParameterOf(const char* nameSpace, const char* className, const char* method, int count)
{
    MonoClass* klass = mono_class_from_name(mono_get_corlib(), nameSpace, className);
    // The lookup tells overloads apart by parameter count alone, so the answer is definite just
    // for names with one overload of that count.
    MonoMethod* found = klass ? mono_class_get_method_from_name(klass, method, count) : nullptr;
    if (!found)
        return nullptr;
    // A null iterator makes the runtime start at the first parameter.
    void* iterator = nullptr;
    return mono_signature_get_params(mono_method_signature(found), &iterator);
}

TEST_F(ConversionTest, OneArgumentMatcherWithAnExplicitNumberPolicy)
{
    MonoDomain* domain = mono_domain_get();
    // These corlib methods are not called; they supply parameter types: a float, an int, an
    // interface and a string.
    MonoType* floatParameter = FirstParameterOf("System", "Single", "IsNaN", 1);
    MonoType* intParameter = FirstParameterOf("System", "Char", "ConvertFromUtf32", 1);
    MonoType* interfaceParameter = FirstParameterOf("System.Collections", "ArrayList", "AddRange", 1);
    MonoType* stringParameter = FirstParameterOf("System", "String", "IsNullOrEmpty", 1);
    // FirstParameterOf gives null if the class or the method is not found, so stop here before a
    // null type reaches the matcher.
    ASSERT_TRUE(floatParameter && intParameter && interfaceParameter && stringParameter);

    int32_t seven = 7;
    double big = 1e12;
    MonoObject* boxedInt = mono_value_box(domain, mono_get_int32_class(), &seven);
    MonoObject* boxedDouble = mono_value_box(domain, mono_get_double_class(), &big);
    ConvertedArgument storage;
    // Receives what goes into the call: the address of storage for a converted number, the address
    // of the value for a number of the same kind, or the object itself for a reference. As it may
    // point into storage, storage must live as long as it is used.
    void* passed = nullptr;

    EXPECT_FALSE(MatchArgumentToParameter(boxedInt, floatParameter, kArgumentNumbersExact, storage, passed))
        << "exact: an int does not pass as a float";
    ASSERT_TRUE(MatchArgumentToParameter(boxedInt, floatParameter, kArgumentNumbersConverted, storage, passed));
    EXPECT_EQ(passed, &storage);
    EXPECT_EQ(storage.r4, 7.0f) << "converted: an int passes as the float it rounds to";
    // 1e12 is far above 2147483647, so it ends at that limit instead of overflowing in the cast.
    ASSERT_TRUE(MatchArgumentToParameter(boxedDouble, intParameter, kArgumentNumbersConverted, storage, passed));
    EXPECT_EQ(storage.i4, std::numeric_limits<int32_t>::max()) << "a double beyond int saturates";
    ASSERT_TRUE(MatchArgumentToParameter(boxedInt, intParameter, kArgumentNumbersExact, storage, passed));
    EXPECT_EQ(*static_cast<int32_t*>(passed), 7) << "the same kind passes unboxed under either policy";

    MonoClass* arrayList = mono_class_from_name(mono_get_corlib(), "System.Collections", "ArrayList");
    MonoObject* list = mono_object_new(domain, arrayList);
    // mono_object_new just allocates; this runs the list's default constructor.
    mono_runtime_object_init(list);
    // The policy concerns numbers, so arguments for reference parameters must fare alike under
    // both values.
    for (ArgumentNumberPolicy policy : {kArgumentNumbersExact, kArgumentNumbersConverted})
    {
        EXPECT_TRUE(MatchArgumentToParameter(list, interfaceParameter, policy, storage, passed))
            << "an argument that implements the parameter's interface passes as it is";
        EXPECT_EQ(passed, static_cast<void*>(list));
        // Even the converting policy does not turn a number into a string.
        EXPECT_FALSE(MatchArgumentToParameter(boxedInt, stringParameter, policy, storage, passed));
        MonoObject* text = reinterpret_cast<MonoObject*>(CreateManagedString("text"));
        EXPECT_TRUE(MatchArgumentToParameter(text, stringParameter, policy, storage, passed));
    }
}

TEST_F(ConversionTest, FastCallsReturnResultsAndExceptions)
{
    MonoClass* klass = ScriptClass("Fixtures", "Invocation");
    MonoObject* instance = CreateManagedObject(klass);
    MonoMethod* greeting = mono_class_get_method_from_name(klass, "Greeting", 0);
    MonoMethod* failing = mono_class_get_method_from_name(klass, "FailingGreeting", 0);
    void* code = GetAOTMethodPointer(greeting);
    EXPECT_NE(nullptr, code) << "a parameterless instance method has a direct entry";
    EXPECT_EQ(nullptr, GetAOTMethodPointer(mono_class_get_method_from_name(klass, "TakesInt", 1)))
        << "methods with parameters are invoked through the runtime";
    EXPECT_EQ(nullptr, GetAOTMethodPointer(nullptr));

    // Calls the same methods twice, first through the direct entry and then with a null address,
    // which must still work and give the same result and exception.
    for (void* address : {code, static_cast<void*>(nullptr)})
    {
        MonoObject* exception = nullptr;
        EXPECT_EQ("hello", ToStd(InvokeMethodFast(greeting, address, instance, &exception)));
        EXPECT_EQ(nullptr, exception);
        // An address has to belong to the method it is passed with, so the failing method gets its
        // own. In the second round it is null as well, so that both calls go without a direct
        // entry.
        InvokeMethodFast(failing, GetAOTMethodPointer(failing) && address ? GetAOTMethodPointer(failing) : nullptr,
                         instance, &exception);
        // Stops the test on null, because the next line reads the class of the exception.
        ASSERT_NE(nullptr, exception) << "the exception comes back in the slot";
        EXPECT_STREQ("InvalidOperationException", mono_class_get_name(mono_object_get_class(exception)));
    }
}

} // namespace

} // namespace MirelTest
