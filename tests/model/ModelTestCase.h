#pragma once

#include "ModelFixture.h"

#include <QObject>

#include <memory>

// The base of a model test against the scripted platform: the fixture is made before the first function (a failure
// there ends the run), the network's scripts and records and the clients made are forgotten before each function,
// and the fixture goes after the last.
class ModelTestCase : public QObject
{
    Q_OBJECT

protected:
    ScriptedServer &platform() { return m_fixture->platform(); }

    std::unique_ptr<ModelFixture> m_fixture;

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
};
