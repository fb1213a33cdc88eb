#pragma once

// One run of the program: the practice state and the random source, which
// outlive every window (closing SF while cj is open leaves cj with the
// counters it reports), and the windows that are open. The program ends when
// no window is left once the current message has been handled, or when a
// handler ends it; Run returns 0 then.

#include "practice.h"

#include <windows.h>

#include <memory>
#include <vector>

namespace jiajian {
class RandomSource;
}

namespace jiajian::win32 {

class FormWindow;
class about;
class SF;
class cj;

class Program {
public:
    // Draws problems from the program's own clock-seeded source.
    Program();
    // Draws problems from the given sequence.
    explicit Program(std::unique_ptr<RandomSource> random);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program();

    // The state of the run; SF changes it, cj reports its cz and c1.
    PracticeState state;
    RandomSource& random() { return *m_random; }

    // Opens the about window, the program's first.
    about& OpenAbout();
    // Opens the practice window.
    SF& OpenPractice();
    // Opens the results window over SF, or makes the open one active again
    // (restoring it when minimized), which writes a further report.
    cj& OpenResults();

    // The open windows, or nullptr.
    about* About() const { return m_about; }
    SF* Practice() const { return m_practice; }
    cj* Results() const { return m_results; }

    // Ends the program: every window closes at once; Run returns 0.
    void End();
    bool Ended() const { return m_ended; }

    // The program's handling of a message before it is dispatched: the keys
    // and the double-click guard. True when the message was taken here.
    bool PreTranslate(MSG& message);
    // Handles every message waiting now (for tests).
    void ProcessPending();
    // Runs until the program ends; the exit status.
    int Run();

    // The form window a window belongs to (itself or a control of it), or
    // nullptr.
    FormWindow* FormOf(HWND hwnd) const;

    // The hidden window that owns the about window (so it has no taskbar
    // button) and hears when a window has closed.
    HWND Owner() const { return m_owner; }

private:
    friend class FormWindow;
    void Opened(FormWindow* window);
    void Closed(FormWindow* window);
    void EndIfNoWindowLeft();
    void UpdateKeyboardCues(const MSG& message) const;
    static LRESULT CALLBACK OwnerProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    std::unique_ptr<RandomSource> m_random;
    HWND m_owner = nullptr;
    about* m_about = nullptr;
    SF* m_practice = nullptr;
    cj* m_results = nullptr;
    std::vector<std::unique_ptr<FormWindow>> m_open;
    std::vector<std::unique_ptr<FormWindow>> m_closed;  // freed once their last message is done
    bool m_ended = false;
    bool m_swallowRelease = false;
};

}  // namespace jiajian::win32
