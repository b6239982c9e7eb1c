#include "Runtime/Mono/MonoRuntimeCompat.h"

#include "Runtime/Mono/AssemblyFileReader.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <mono/metadata/profiler.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <list>
#include <mutex>
#include <sstream>
#include <unordered_set>

// Exported by the runtime library but missing from its installed headers.
extern "C"
{
    void mono_set_defaults(int verbose_level, uint32_t opts);
    uint32_t mono_parse_default_optimizations(const char* p);
    void* mono_threads_enter_gc_unsafe_region(void** stackdata);
    void mono_threads_exit_gc_unsafe_region(void* cookie, void** stackdata);
}

#if defined(__SANITIZE_ADDRESS__)
// The runtime is stopped without its final clean-up (ShutdownRuntime says
// why): what it allocated for itself is still held when the process ends,
// which the leak checker of sanitized builds would report as leaks.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonoboehm-2.0.so\n";
}
#endif

namespace Mirel
{
namespace MonoCompat
{

// There is no 2.0 profile in Mono 6.8: asking for "v2.0.50727" prints a
// warning and falls back, so the root domain runs the 4.x profile directly.
const char* const kRootDomainVersion = "v4.0.30319";

namespace
{
// Writes only a value that differs: the environment is written once, before
// other threads may read it.
void SetManagedEnvironmentValue(const char* name, const std::string& value)
{
    const char* current = getenv(name);
    if (current == nullptr || value != current)
        setenv(name, value.c_str(), 1);
}
} // namespace

void PrepareProcessEnvironment()
{
    // Thread suspension. Debian's Mono 6.8 defaults to cooperative-style
    // ("hybrid") suspension: a thread inside an internal call registered by
    // the embedder is in the runtime's "blocking" state, and when an
    // allocation there (a wrapper, an array, a string) starts a collection,
    // stopping the world tries to enter that state a second time and the
    // runtime aborts ("Cannot transition thread ... from STATE_BLOCKING with
    // DO_BLOCKING"). Every call from native code into managed code also pays
    // for the state changes. The engine's embedding was made for preemptive
    // suspension, where the collector stops threads with signals wherever
    // they are: internal calls need no state changes, and native-to-managed
    // calls get several times cheaper. The runtime reads the mode once, when
    // it starts. A mode already set in the environment is replaced: any other
    // mode aborts the engine at its first collection, so it is not the
    // user's choice.
    SetManagedEnvironmentValue("MONO_THREADS_SUSPEND", "preemptive");

    // The runtime's crash reporter writes "mono_crash.*.json" into the
    // current folder, which is the user's. The summary it prints on the
    // console stays; the file is never written. The runtime only tests that
    // the variable exists.
    SetManagedEnvironmentValue("MONO_CRASH_NOFILE", "1");

    // The runtime shares its performance counters with other processes in a
    // file it maps from /dev/shm; when that disk is full its first write to
    // the mapping kills the process (SIGBUS) before the player has a frame.
    // Nothing of the engine reads those counters from outside.
    SetManagedEnvironmentValue("MONO_DISABLE_SHARED_AREA", "1");

    // On a crash the runtime also attaches the system debugger (when one is
    // installed) to print every thread's stack: that takes seconds when the
    // machine is idle and far longer when it is busy, so a crashing player
    // hangs instead of ending. The runtime's own native and managed stacks
    // are printed all the same. Options the user gave the runtime are kept.
    const char* debugOptions = getenv("MONO_DEBUG");
    std::string options = debugOptions ? debugOptions : "";
    if (options.find("no-gdb-backtrace") == std::string::npos)
    {
        options += options.empty() ? "no-gdb-backtrace" : ",no-gdb-backtrace";
        SetManagedEnvironmentValue("MONO_DEBUG", options);
    }
}

namespace
{
// The search path, given to the runtime once its core library is loaded.
std::string gAssemblySearchPath;
// What the runtime is reading while a fatal error of its own is a damaged
// input rather than a fault of the program; empty otherwise.
std::string gFatalErrorSubject;

// The runtime's messages, printed as its own logger prints them (standard
// output, "domain: message"). A fatal one, which the runtime follows with a
// crash report and an abort, ends the process with status 1 and a line that
// names the damaged input when there is one.
void RuntimeLogHandler(const char* domain, const char* level, const char* message, mono_bool fatal, void*)
{
    (void)level;
    if (fatal && !gFatalErrorSubject.empty())
    {
        std::fflush(stdout);
        std::fprintf(stdout, "%s: damaged assembly, the managed runtime cannot read it: %s\n",
                     gFatalErrorSubject.c_str(), message ? message : "");
        std::fflush(stdout);
        std::_Exit(1);
    }
    std::fprintf(stdout, "%s%s%s\n", domain ? domain : "", domain ? ": " : "", message ? message : "");
    std::fflush(stdout);
}
} // namespace

void SetAssemblyAndConfigFolders(const std::vector<std::string>& searchFolders, const std::string& configFolder)
{
    // The framework folders stay at the runtime's defaults: giving the data
    // folder as the framework folder makes the runtime look for its core
    // library there and abort. The data folder is only the search path.
    // The configuration is the runtime's own; without it number formatting
    // fails. The engine's configuration folder has nothing to add.
    (void)configFolder;
    mono_config_parse(nullptr);

    gAssemblySearchPath.clear();
    for (size_t i = 0; i < searchFolders.size(); ++i)
    {
        if (i != 0)
            gAssemblySearchPath += ':';
        gAssemblySearchPath += searchFolders[i];
    }
}

void SetCodeGenerationDefaults()
{
    // Mono 6.8 evaluates float arithmetic in single precision unless told
    // otherwise; the engine's managed code expects double evaluation rounded
    // where a value is stored, so the one option turned off is "float32".
    mono_set_defaults(0, mono_parse_default_optimizations("-float32"));
}

MonoDomain* CreateRootDomain(const char* name)
{
    // Must precede the domain: stack traces with file and line need the
    // debug layer from the start.
    mono_debug_init(MONO_DEBUG_FORMAT_MONO);
    // The runtime loads its core library while it creates the domain, and
    // looks for it in the search path first: the search path is given only
    // afterwards, so that the core library comes from the installed runtime
    // and never from the data folder.
    MonoDomain* domain = mono_jit_init_version(name, kRootDomainVersion);
    if (domain && !gAssemblySearchPath.empty())
        mono_set_assemblies_path(gAssemblySearchPath.c_str());
    if (domain)
        mono_trace_set_log_handler(&RuntimeLogHandler, nullptr);
    return domain;
}

void SetLegacyUnhandledExceptionPolicy()
{
    // Mono 6.8 has no call to choose the policy; its default for an embedding
    // host already keeps the process alive after an unhandled exception on a
    // thread of its own.
}

void SetSecurityAndVerifierModesOff()
{
    // Mono 6.8 has neither a security nor a verifier mode: both are off.
}

void InstallPlatformAssemblyCallback(bool (*isPlatformAssembly)(const char* assemblyPath))
{
    // Mono 6.8 has no platform-assembly hook: it makes no distinction that
    // the test would steer (there is no security mode). The engine's test
    // stays available to the engine itself.
    (void)isPlatformAssembly;
}

void SetFatalErrorSubject(const std::string& subject)
{
    gFatalErrorSubject = subject;
}

void ShutdownRuntime(MonoDomain* rootDomain)
{
    // Mono 6.8 has no separate calls for the shutdown flag, the thread layer,
    // the thread pool and the suspension of other threads.
    // mono_thread_manage does them: it waits for the foreground managed
    // threads, marks the runtime as shutting down (raising
    // AppDomain.ProcessExit) and stops the other managed threads. The root
    // domain's finalizers then run, with a time limit, as the runtime's own
    // clean-up would run them (in the runtime's "unsafe" thread state, which
    // that call expects).
    //
    // mono_jit_cleanup is not called. In Debian's Boehm build of Mono 6.8,
    // stopping the finalizer thread counts it as a thread waiting to be
    // joined and nothing ever removes it from that count (the SGen build
    // does, in its detach hook), so the thread clean-up always waits its full
    // two seconds and prints "Waiting on threads to park on joinable thread
    // list timed out." No setting or call order avoids it. The process ends
    // right after this, and the runtime cannot start again in a process in
    // either case, so nothing is lost.
    if (!rootDomain)
        return;
    mono_thread_manage();
    void* stackData = nullptr;
    void* cookie = mono_threads_enter_gc_unsafe_region(&stackData);
    mono_domain_finalize(rootDomain, 2000);
    mono_threads_exit_gc_unsafe_region(cookie, &stackData);
}

MonoAssembly* FindLoadedAssemblyByDisplayName(const char* displayName)
{
    // Mono 6.8 has no public assembly-name parser that fills a caller's
    // record; a name record made from the text and the loaded-assembly lookup
    // do the same.
    // Nothing is loaded before the runtime starts (and the runtime must not
    // be entered then).
    if (!displayName || !*displayName || !IsRuntimeRunning())
        return nullptr;
    MonoAssemblyName* name = mono_assembly_name_new(displayName);
    if (!name)
        return nullptr;
    MonoAssembly* assembly = mono_assembly_loaded(name);
    mono_assembly_name_free(name);
    mono_free(name);
    return assembly;
}

void* GetPrecompiledCodeAddress(MonoMethod* method)
{
    // Code is compiled just in time here, never ahead of time. The runtime's
    // unmanaged thunk has the calling convention that precompiled code had
    // (the instance, then the exception slot), so it stands in for it for the
    // methods that are called that way: instance methods without parameters
    // that return nothing or a reference.
    if (!method)
        return nullptr;
    uint32_t flags = mono_method_get_flags(method, nullptr);
    if (flags & MONO_METHOD_ATTR_STATIC)
        return nullptr;
    MonoMethodSignature* signature = mono_method_signature(method);
    if (!signature || mono_signature_get_param_count(signature) != 0)
        return nullptr;
    MonoType* returnType = mono_signature_get_return_type(signature);
    int kind = returnType ? mono_type_get_type(returnType) : MONO_TYPE_VOID;
    const bool returnsReference = kind == MONO_TYPE_VOID || kind == MONO_TYPE_CLASS || kind == MONO_TYPE_STRING ||
                                  kind == MONO_TYPE_OBJECT || kind == MONO_TYPE_SZARRAY || kind == MONO_TYPE_ARRAY;
    if (!returnsReference || mono_type_is_byref(returnType))
        return nullptr;
    return mono_method_get_unmanaged_thunk(method);
}

bool IsRuntimeRunning()
{
    return mono_get_root_domain() != nullptr;
}

void CollectGarbage()
{
    // Under preemptive suspension (PrepareProcessEnvironment) a native thread
    // has no "blocking" state to leave first, so the embedding interface's
    // collection is called directly, from any attached thread.
    mono_gc_collect(mono_gc_max_generation());
}

namespace
{
// Counted on whichever thread compiles; read by the main thread between
// frames, where a count a few methods late is of no matter.
std::atomic<long long> gCompiledMethods{0};
std::atomic<bool> gCountingCompiledMethods{false};
// The code made so far, by where it starts. The runtime reports an
// internal call's wrapper again at each new call site's first call,
// although it made the wrapper once: only code at an address not seen
// before counts.
std::unordered_set<const void*> gCompiledCode;
std::mutex gCompiledCodeLock;
// A measuring run's list of what was compiled, one method a line after the
// frame it was compiled in, with its code's size in bytes ("<frame>
// <method> <size>"): named by MIREL_COMPILED_METHODS when counting starts,
// null otherwise. Written under the lock from whichever thread compiles,
// flushed line by line, as the process may end without closing it.
std::FILE* gCompiledMethodList = nullptr;
std::atomic<int> gCompiledMethodsFrame{0};

void OnMethodCompiled(MonoProfiler*, MonoMethod* method, MonoJitInfo* code)
{
    const void* start = code != nullptr ? mono_jit_info_get_code_start(code) : nullptr;
    std::lock_guard<std::mutex> lock(gCompiledCodeLock);
    if (start != nullptr && !gCompiledCode.insert(start).second)
        return;
    gCompiledMethods.fetch_add(1, std::memory_order_relaxed);
    if (gCompiledMethodList == nullptr)
        return;
    char* name = mono_method_full_name(method, true);
    std::fprintf(gCompiledMethodList, "%d %s %d\n", gCompiledMethodsFrame.load(std::memory_order_relaxed),
                 name ? name : "?", code != nullptr ? mono_jit_info_get_code_size(code) : 0);
    std::fflush(gCompiledMethodList);
    mono_free(name);
}
} // namespace

void CountCompiledMethods()
{
    if (gCountingCompiledMethods.exchange(true))
        return;
    const char* listPath = std::getenv("MIREL_COMPILED_METHODS");
    if (listPath != nullptr && *listPath != '\0')
    {
        gCompiledMethodList = std::fopen(listPath, "w");
        if (gCompiledMethodList == nullptr)
            std::fprintf(stderr, "Cannot write the compiled methods' list to %s\n", listPath);
    }
    // The runtime keeps the profiler for the rest of the process; it has no
    // state of its own, only the callback.
    MonoProfilerHandle handle = mono_profiler_create(nullptr);
    mono_profiler_set_jit_done_callback(handle, &OnMethodCompiled);
}

long long GetCompiledMethodCount()
{
    if (!gCountingCompiledMethods.load(std::memory_order_relaxed))
        return -1;
    return gCompiledMethods.load(std::memory_order_relaxed);
}

void SetCompiledMethodsFrame(int frame)
{
    gCompiledMethodsFrame.store(frame, std::memory_order_relaxed);
}

void OpenDebugInformation(MonoImage* image, const std::string& assemblyFilePath)
{
    // An image read from memory has no file name of its own, so the runtime
    // does not find the debug information on its own: it is handed over here.
    // The same bounded read of a regular file as the assembly's own.
    std::vector<char> bytes;
    std::string error;
    if (!AssemblyFileReader::ReadFile(assemblyFilePath + ".mdb", bytes, error) || bytes.empty())
        return;
    // Kept for the rest of the run: the images they describe are never
    // unloaded.
    static std::list<std::vector<char>> sKept;
    sKept.push_back(std::move(bytes));
    const std::vector<char>& kept = sKept.back();
    mono_debug_open_image_from_memory(image, reinterpret_cast<const mono_byte*>(kept.data()), int(kept.size()));
}

namespace
{
// The guard pages of the main thread's stack, [begin, end); 0 when there is
// no guard to watch.
uintptr_t gGuardBegin = 0;
uintptr_t gGuardEnd = 0;
pthread_t gGuardedThread;
// The runtime's own handler of SIGSEGV, which the watch hands every fault on to.
struct sigaction gRuntimeFaultAction;
// Faults in the guard, counted by the signal handler; those answered so far.
volatile sig_atomic_t gStackOverflows = 0;
sig_atomic_t gStackOverflowsTaken = 0;

void NoteStackFault(int signal, siginfo_t* info, void* context)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    if (address >= gGuardBegin && address < gGuardEnd)
        gStackOverflows = gStackOverflows + 1;
    if (gRuntimeFaultAction.sa_flags & SA_SIGINFO)
    {
        gRuntimeFaultAction.sa_sigaction(signal, info, context);
        return;
    }
    if (gRuntimeFaultAction.sa_handler != SIG_DFL && gRuntimeFaultAction.sa_handler != SIG_IGN)
    {
        gRuntimeFaultAction.sa_handler(signal);
        return;
    }
    // Nobody handles it: the fault ends the process as it would have.
    ::signal(signal, SIG_DFL);
    raise(signal);
}

// The highest inaccessible mapping of this process that begins in [low,
// high), as /proc/self/maps lists it; false when there is none.
bool FindInaccessibleMapping(uintptr_t low, uintptr_t high, uintptr_t& begin, uintptr_t& end)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    bool found = false;
    while (std::getline(maps, line))
    {
        std::istringstream fields(line);
        std::string range, permissions;
        fields >> range >> permissions;
        const size_t dash = range.find('-');
        if (dash == std::string::npos || permissions.compare(0, 3, "---") != 0)
            continue;
        const uintptr_t first = std::strtoull(range.substr(0, dash).c_str(), nullptr, 16);
        const uintptr_t last = std::strtoull(range.substr(dash + 1).c_str(), nullptr, 16);
        if (first >= low && first < high && (!found || first > begin))
        {
            begin = first;
            end = last;
            found = true;
        }
    }
    return found;
}
} // namespace

void WatchMainThreadStackGuard()
{
    if (gGuardEnd != 0)
        return;
    // The runtime guards a few pages near the lowest address of the stack,
    // which it takes as the stack's limit below the top. The thread library
    // reports the main thread's stack as ending at the mapping below it (the
    // guard, once made): the guard is looked for near that low end rather
    // than at a computed address.
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return;
    void* stackLow = nullptr;
    size_t stackSize = 0;
    const bool known = pthread_attr_getstack(&attributes, &stackLow, &stackSize) == 0;
    pthread_attr_destroy(&attributes);
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    uintptr_t begin = 0;
    uintptr_t end = 0;
    const uintptr_t low = reinterpret_cast<uintptr_t>(stackLow);
    const uintptr_t near = 64 * page;
    if (!known || !FindInaccessibleMapping(low > near ? low - near : 0, low + near, begin, end))
        return;
    struct sigaction watch = {};
    watch.sa_sigaction = &NoteStackFault;
    watch.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&watch.sa_mask);
    gGuardBegin = begin;
    gGuardEnd = end;
    gGuardedThread = pthread_self();
    if (sigaction(SIGSEGV, &watch, &gRuntimeFaultAction) != 0)
        gGuardBegin = gGuardEnd = 0;
}

bool TakeStackOverflow()
{
    const sig_atomic_t noted = gStackOverflows;
    if (noted == gStackOverflowsTaken || !pthread_equal(pthread_self(), gGuardedThread))
        return false;
    gStackOverflowsTaken = noted;
    // The next overflow's stack trace is allocated on the overflowed stack:
    // the heap is collected now, while the stack has room, so that the
    // allocation there does not start a collection.
    CollectGarbage();
    return true;
}

} // namespace MonoCompat
} // namespace Mirel
