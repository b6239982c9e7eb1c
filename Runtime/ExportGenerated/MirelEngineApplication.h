#pragma once

// Internal calls of MirelEngine.Application: the running player's facts,
// paths, levels and requests, and the script side of the log callback.

#include "Runtime/Mono/MonoIncludes.h"

#include <string>

namespace Mirel
{

// --- player and platform ---
int Application_Get_Custom_PropPlatform();
MonoBoolean Application_Get_Custom_PropIsEditor();
MonoBoolean Application_Get_Custom_PropIsWebPlayer();
MonoBoolean Application_Get_Custom_PropWebSecurityEnabled();
MonoString* Application_Get_Custom_PropWebSecurityHostUrl();
MonoString* Application_Get_Custom_PropMirelVersion();
int Application_CUSTOM_GetBuildMirelVersion();
MonoString* Application_Get_Custom_PropAbsoluteURL();
MonoString* Application_Get_Custom_PropSrcValue();
void Application_CUSTOM_Quit();
void Application_CUSTOM_CancelQuit();
void Application_CUSTOM_OpenURL(MonoString* url);
void Application_CUSTOM_Internal_ExternalCall(MonoString* script);
void Application_CUSTOM_CaptureScreenshot(MonoString* fileName);
void Application_CUSTOM_CommitSuicide(int type);
void Application_CUSTOM_SetLogCallbackDefined(MonoBoolean defined, MonoBoolean threaded);
int Application_Get_Custom_PropBackgroundLoadingPriority();
void Application_Set_Custom_PropBackgroundLoadingPriority(int priority);

// --- paths ---
MonoString* Application_Get_Custom_PropDataPath();
MonoString* Application_Get_Custom_PropPersistentDataPath();
MonoString* Application_Get_Custom_PropTemporaryCachePath();

// --- levels ---
MonoBoolean Application_Get_Custom_PropIsLoadingLevel();
MonoBoolean Application_CUSTOM_CanStreamedLevelBeLoaded(int index);
MonoBoolean Application_CUSTOM_CanStreamedLevelBeLoadedByName(MonoString* name);
float Application_CUSTOM_GetStreamProgressForLevel(int index);
float Application_CUSTOM_GetStreamProgressForLevelByName(MonoString* name);
int Application_Get_Custom_PropStreamedBytes();
MonoObject* Application_CUSTOM_LoadLevelAsync(MonoString* name, int index, MonoBoolean additive,
                                              MonoBoolean mustCompleteNextFrame);

// The log entry's script callback: hands a log line to the managed
// Application.CallLogCallback. Nothing while no script manager exists.
void InvokeScriptLogCallback(const std::string& message, const std::string& stackTrace, int logType);

// The folder made for a path query: created with its missing parents when
// absent; empty when there is none or it cannot be made.
std::string EnsureFolderForScripts(const std::string& folder);

} // namespace Mirel
