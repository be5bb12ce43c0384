// Waiting for the window's work in tests: a profile load, "Save all jobs", a search or the start-up
// load runs on after the click that started it, and hands its result back through the event loop.
#pragma once

#include "ui/formmain.h"

#include <QtTest>

namespace kvntest {

// Runs the event loop until the window is idle again; false after TimeoutMs.
inline bool WaitUntilIdle(const kvn::TFormMain &Form, int TimeoutMs = 60000)
{
    return QTest::qWaitFor([&Form] { return Form.IsIdle(); }, TimeoutMs);
}

} // namespace kvntest
