#pragma once

// Script GUI probes driven by events put in the GUI manager's queue: the
// probes' skin made as the built-in resources hold it, presses, drags,
// releases, wheel turns and repaints, and the probes' static fields.

#include "ScriptTestSupport.h"

#include "Runtime/Input/GUIManager.h"
#include "Runtime/Mono/MonoGUIScriptBridge.h"
#include "support/FixtureCall.h"

#include <string>
#include <vector>

namespace MirelTest
{

class GUIProbeTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        SetGUIManager(&m_GUI);
        InstallGUIScriptBridge();
        // The probes' skin is an engine class made as scripts, as the
        // built-in resources hold it.
        MonoScript* skin = static_cast<MonoScript*>(Object::Produce(MonoScript::kClassID));
        skin->SetName("GUISkin");
        skin->SetClassName("GUISkin");
        skin->SetNameSpace("MirelEngine");
        skin->SetAssemblyName("MirelEngine.dll");
        m_Manager->RegisterScript(*skin);
        skin->AwakeObject(kDidLoadFromDisk);
        CallFixture(ScriptMethod("Behaviours", "ProbeStyles", "Reset", 0), "ProbeStyles.Reset", {});
    }
    void TearDown() override
    {
        // A test may end with a control holding the mouse: the next test,
        // of any fixture, starts with none.
        CallFixture(ScriptMethod("Behaviours", "ProbeStyles", "Reset", 0), "ProbeStyles.Reset", {});
        // The skin made by a probe belongs to no game object.
        for (GameObject* gameObject : std::vector<GameObject*>(m_GameObjects))
            DestroyGameObject(gameObject);
        std::vector<Object*> skins;
        Object::FindAllDerivedObjectPointers(kMonoBehaviourClassID, &skins);
        for (Object* skin : skins)
            DestroySingleObject(skin);
        ScriptTest::TearDown();
        UninstallGUIScriptBridge();
        SetGUIManager(nullptr);
    }

    void Probe(const char* className, const char* name)
    {
        AddScript(*NewGameObject(name), Script(className));
        Drain();
    }
    void Queue(int type, float x, float y)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        event.pressure = 1.0f;
        m_GUI.QueueEvent(event);
    }
    Events Press(float x, float y)
    {
        Queue(InputEvent::kMouseDown, x, y);
        m_GUI.ProcessInputEvents();
        return Drain();
    }
    Events Drag(float x, float y)
    {
        Queue(InputEvent::kMouseDrag, x, y);
        m_GUI.ProcessInputEvents();
        return Drain();
    }
    Events Release(float x, float y)
    {
        Queue(InputEvent::kMouseUp, x, y);
        m_GUI.ProcessInputEvents();
        return Drain();
    }
    // A turn of the scroll wheel over the point.
    Events Wheel(float x, float y, float dx, float dy)
    {
        InputEvent event;
        event.type = InputEvent::kScrollWheel;
        event.mousePosition = Vector2f(x, y);
        event.delta = Vector2f(dx, dy);
        m_GUI.QueueEvent(event);
        m_GUI.ProcessInputEvents();
        return Drain();
    }
    Events Repaint()
    {
        m_GUI.Repaint();
        return Drain();
    }
    // One press and release with no repaint between.
    Events Click(float downX, float downY, float upX, float upY)
    {
        Queue(InputEvent::kMouseDown, downX, downY);
        Queue(InputEvent::kMouseUp, upX, upY);
        m_GUI.ProcessInputEvents();
        return Drain();
    }
    // A probe's static field: the grid's selection or the slider's value.
    template <typename T>
    void SetStatic(const char* probe, const char* field, T value)
    {
        MonoClass* klass = ScriptClass("Behaviours", probe);
        ASSERT_NE(nullptr, klass);
        MonoClassField* slot = mono_class_get_field_from_name(klass, field);
        ASSERT_NE(nullptr, slot);
        mono_field_static_set_value(mono_class_vtable(mono_domain_get(), klass), slot, &value);
    }
    void Select(int selected) { SetStatic("GUIGridProbe", "selected", selected); }
    void SetValue(float value) { SetStatic("GUISliderProbe", "value", value); }

    static std::string ValueText(float value) { return std::to_string(int(value)); }

    GUIManager m_GUI;
};

} // namespace MirelTest
