#pragma once

// The value types that cross between the engine and scripts as plain blocks
// (a native record filled field by field by one memcpy): the managed layout
// must be the native one, field for field. The engine assembly is checked
// when it loads; a layout that does not match stops the scripts with a line
// that names the type and the field. Later block types join the table.

#include <cstddef>
#include <string>
#include <vector>

struct _MonoClass;
struct _MonoImage;

namespace Mirel
{

struct ManagedValueLayout
{
    struct Field
    {
        const char* name;
        size_t offset;
    };
    const char* className; // in the MirelEngine namespace
    const char* nativeName;
    size_t size;
    std::vector<Field> fields;
    // A class whose fields after its object header are the native record
    // (a reference type), rather than a value type.
    bool isClass = false;
};

const std::vector<ManagedValueLayout>& GetManagedValueLayouts();

// "" when the class has the layout; otherwise what differs, in one line.
std::string CheckManagedValueLayout(_MonoClass* klass, const ManagedValueLayout& layout);
// Every layout of the table against the engine assembly's classes; a class
// the assembly lacks is left to the engine class table's own report.
std::string CheckManagedValueLayouts(_MonoImage* engine);

} // namespace Mirel
