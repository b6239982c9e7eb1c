/*
 * Ties a managed object to a native download through a pointer kept in the object's first field.
 * InitWWW creates the download and stores the pointer, the property calls read it back, and
 * DestroyWWW clears it. A null field therefore marks an object that was never initialized or is
 * already disposed. The done, bytes and header reads raise an exception for such an object, while
 * the error read answers with a text.
 */
#include "Runtime/ExportGenerated/MirelEngineWWW.h"

#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/WebStream/WWW.h"

#include <cstring>

namespace Mirel
{

namespace
{

const char* const kDisposedMessage = "WWW class has already been disposed.";

// The managed WWW class, found from the object itself: the finalizer runs
// on the runtime's finalizer thread, possibly after the script manager is
// gone.
MonoClass* WWWClassOf(MonoObject* self)
{
    MonoClass* klass = self ? mono_object_get_class(self) : nullptr;
    // The walk goes up the base classes because the pointer is the first field of WWW itself, so
    // an instance of a derived class must be read through WWW's class. It ends with null when no
    // class matches.
    while (klass && std::strcmp(mono_class_get_name(klass), "WWW") != 0)
        klass = mono_class_get_parent(klass);
    return klass;
}

// Null covers both an object of another class and a cleared field. Nothing is raised here, which
// is what the error property relies on.
WWW* DownloadOf(MonoObject* self)
{
    MonoClass* klass = WWWClassOf(self);
    return klass ? ReadFirstField<WWW*>(self, klass) : nullptr;
}

WWW* DownloadOrRaise(MonoObject* self)
{
    WWW* download = DownloadOf(self);
    if (download == nullptr)
        RaiseNullExceptionFormatted("%s", kDisposedMessage);
    return download;
}

} // namespace

void WWW_CUSTOM_InitWWW(MonoObject* self, MonoString* url, MonoArray* postData, MonoArray* headers)
{
    MonoClass* klass = WWWClassOf(self);
    if (klass == nullptr)
        return;
    const std::string urlText = url ? ConvertManagedString(url) : std::string();
    WWW::Headers headerMap;
    if (headers != nullptr)
    {
        const int count = GetManagedArrayLength(headers);
        MonoString** elements = GetManagedArrayElements<MonoString*>(headers);
        // Pairs of name and value; a last unpaired element is ignored and a
        // later pair of the same name wins.
        for (int k = 0; 2 * k + 1 < count; ++k)
        {
            // With 5 elements k takes the values 0 and 1, so elements 0 to 3 form two pairs and
            // element 4 is skipped. A null name or value becomes an empty string.
            const std::string name = elements[2 * k] ? ConvertManagedString(elements[2 * k]) : std::string();
            headerMap[name] = elements[2 * k + 1] ? ConvertManagedString(elements[2 * k + 1]) : std::string();
        }
    }
    const char* body = nullptr;
    // A length of -1 with a null body says there is no post data; an empty array gives length 0
    // instead.
    int bodyLength = -1;
    if (postData != nullptr)
    {
        body = GetManagedArrayElements<char>(postData);
        bodyLength = GetManagedArrayLength(postData);
    }
    WWW* download = WWW::Create(urlText.c_str(), body, bodyLength, headerMap, false, 0);
    // The reference is taken before the pointer is stored, so the field never holds a download
    // that the object does not keep alive.
    download->Retain();
    WriteFirstField<WWW*>(self, klass, download);
}

void WWW_CUSTOM_DestroyWWW(MonoObject* self, MonoBoolean cancel)
{
    MonoClass* klass = WWWClassOf(self);
    WWW* download = klass ? ReadFirstField<WWW*>(self, klass) : nullptr;
    if (download == nullptr)
        return;
    // Cleared first, so that a second destroy, such as the finalizer's after an explicit dispose,
    // finds null and does not release the reference twice.
    WriteFirstField<WWW*>(self, klass, nullptr);
    // Cancelling touches the transfer, which belongs to the main thread; the
    // finalizer never cancels.
    if (cancel)
        download->Cancel();
    // Comes after the cancel, because this may be the last reference and the download must not be
    // used past it.
    download->Release();
}

MonoBoolean WWW_Get_Custom_PropIsDone(MonoObject* self)
{
    WWW* download = DownloadOrRaise(self);
    return download != nullptr && download->IsDone();
}

MonoString* WWW_Get_Custom_PropError(MonoObject* self)
{
    // The lookup that does not raise is used so that a disposed object can still be asked. Null is
    // kept for a live download that has no error.
    WWW* download = DownloadOf(self);
    if (download == nullptr)
        return CreateManagedString("WWW request was cancelled");
    const char* error = download->GetError();
    return error ? CreateManagedString(error) : nullptr;
}

MonoArray* WWW_Get_Custom_PropBytes(MonoObject* self)
{
    WWW* download = DownloadOrRaise(self);
    if (download == nullptr)
        return nullptr;
    // The refusals come before the finished test, so a download that may not be read this way says
    // so even while it is still running.
    if (download->GetDownloadKind() == 2)
    {
        ErrorString("WWWCached data can only be accessed using the assetBundle property!");
        return nullptr;
    }
    if (!download->HasCrossDomainPolicy())
    {
        RaiseSecurityException("No valid crossdomain policy available to allow access");
        return nullptr;
    }
    // An unfinished download gives an empty array, not null; null goes with the error paths above.
    if (!download->IsDownloadFinished())
        return CreateManagedArrayFromMemory(nullptr, 0, mono_get_byte_class());
    return CreateManagedArrayFromMemory(download->GetData(), download->GetSize(), mono_get_byte_class());
}

MonoString* WWW_Get_Custom_PropResponseHeadersString(MonoObject* self)
{
    WWW* download = DownloadOrRaise(self);
    if (download == nullptr)
        return nullptr;
    return CreateManagedString(download->GetResponseHeaders());
}

} // namespace Mirel
