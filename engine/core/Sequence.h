#pragma once
// Sequence: a frame sequence, a C++20 coroutine owned by a component.
//   Sequence Blink() { co_await Seconds(0.5f); ...; co_await NextFrame(); ... }
//   StartSequence(Blink());
// Starting one runs it to its first suspension at once. NextFrame() resumes on the next frame;
// Seconds(t) resumes on the first frame at which t seconds of game time have passed, and never
// in the frame it was asked in (so Seconds(0) is the next frame). It ends with its owner's
// object being deactivated or destroyed; its frame is then freed without resuming.
#include <coroutine>
#include <exception>
#include <functional>

namespace engine {

class Sequence {
public:
    struct promise_type {
        // When to resume: the first frame >= WakeFrame whose game time >= WakeTime.
        long long WakeFrame = 0;
        double WakeTime = 0;
        std::function<bool()> WakeWhen;  // optional extra condition (WaitUntil)
        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence(Sequence&& o) noexcept : m_Handle(o.m_Handle) { o.m_Handle = {}; }
    Sequence& operator=(Sequence&&) = delete;
    ~Sequence() { if (m_Handle) m_Handle.destroy(); }
    Handle Release() { auto h = m_Handle; m_Handle = {}; return h; }

private:
    explicit Sequence(Handle h) : m_Handle(h) {}
    Handle m_Handle;
};

// Awaitables. They read the running scene's clock when suspended.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct Seconds {
    float Duration;
    explicit Seconds(float t) : Duration(t) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
// Resumes on the first later frame on which the condition holds.
struct WaitUntil {
    std::function<bool()> Condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

}  // namespace engine
