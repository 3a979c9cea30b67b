#pragma once

#include "model/LauncherModel.h"

#include <QTest>

// What a model owns now, as the value its preview configuration takes.
inline PreviewState stateOf(const LauncherModel &model)
{
    PreviewState state;
    state.authMode = model.authMode();
    state.securityTab = model.securityTab();
    state.account = model.account();
    state.enrollment = model.enrollment();
    state.recoveryCodes = model.recoveryCodes();
    state.busy = model.busy();
    state.running = model.running();
    state.message = model.message();
    state.failed = model.failed();
    state.downloadBytes = model.downloadBytes();
    return state;
}

// Puts into model what it owns now with change made to it, through its one entry point for a prepared state (the
// tests' way to a model that shows an account, an enrollment, a busy runner or a running game without a platform
// or a client). A refused state fails the test.
template <typename Change> void prepare(LauncherModel &model, Change change)
{
    PreviewState state = stateOf(model);
    change(state);
    QVERIFY2(model.configurePreview(state), "the model refused a prepared state");
}
