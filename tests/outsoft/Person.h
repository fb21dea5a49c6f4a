#pragma once
// A person at the screen: on a thread of their own, they watch the event log and act on the
// program's windows through the platform's input API, while the test's thread runs a modal dialog as
// the program would. Message boxes and file dialogs are answered through the headless backend, as
// the action script answers them. A step that fails is a test failure and ends the modal loops with
// a quit, so that a test never hangs.
#include "platform/EventLog.h"
#include "platform/Input.h"
#include "platform/MessageLoop.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "platform/headless/Headless.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>

class Person {
public:
    using Script = std::function<void(Person&)>;

    Person(plat::headless::HeadlessBackend& backend, Script script)
        : Backend(backend), TestThread(plat::CurrentThreadId()), Worker([this, script = std::move(script)] {
              try {
                  script(*this);
              } catch (const std::exception& failure) {
                  ADD_FAILURE() << "the person could not go on: " << failure.what();
                  plat::PostThreadMessage(TestThread, plat::WM_QUIT, 1);
              }
          }) {}
    ~Person() { Worker.join(); }
    Person(const Person&) = delete;
    Person& operator=(const Person&) = delete;

    // Waits for the next event line that matches `gbkPattern` (a regular expression, written in the
    // client's text and compared with the UTF-8 line) and returns it.
    std::string See(std::string_view gbkPattern) {
        const std::string pattern = Utf8(gbkPattern);
        auto line = Events.WaitFor(std::regex(pattern), TimeoutMs);
        if (!line)
            throw std::runtime_error("no event line matched " + pattern);
        return *line;
    }

    // A control of the top-level window of class `gbkClass`.
    plat::HWND Control(std::string_view gbkClass, int id) const {
        const plat::HWND window = plat::FindTopLevelWindow(gbkClass);
        const plat::HWND control = plat::GetDlgItem(window, id);
        if (!control)
            throw std::runtime_error("no control " + std::to_string(id) + " in " + Utf8(gbkClass));
        return control;
    }

    void Click(std::string_view gbkClass, int id) { Must(plat::input::Click(Control(gbkClass, id))); }
    void Check(std::string_view gbkClass, int id, bool on) {
        Must(plat::input::Check(Control(gbkClass, id), on));
    }
    void Close(std::string_view gbkClass) { Must(plat::input::Close(plat::FindTopLevelWindow(gbkClass))); }
    void FocusRow(std::string_view gbkClass, int list, int row) {
        Must(plat::input::FocusListRow(Control(gbkClass, list), row));
    }
    void EditCell(std::string_view gbkClass, int list, int row, int column, std::string_view gbkText) {
        Must(plat::input::EndListEdit(Control(gbkClass, list), row, column, gbkText));
    }
    // The next message box's button ("OK", "Cancel", ...) or the next file dialog's path (UTF-8;
    // empty: cancel).
    void Answer(const std::string& utf8) { Must(Backend.Answer(utf8)); }
    // Answers the open message box and waits until its owner, window class `gbkOwner`, takes input
    // again.
    void Dismiss(std::string_view gbkOwner, const std::string& button = "OK") {
        Answer(button);
        See("^window enabled " + std::string(gbkOwner) + " 1$");
    }

    static std::string Utf8(std::string_view gbk) { return plat::GbkToUtf8Lossy(gbk); }

private:
    static constexpr std::uint32_t TimeoutMs = 10'000;

    static void Must(const plat::Status& status) {
        if (!status)
            throw std::runtime_error(status.GetError().Message);
    }

    plat::headless::HeadlessBackend& Backend;
    const plat::ThreadId TestThread;
    plat::EventRecorder Events; // before the worker: no line is missed
    std::thread Worker;
};
