#pragma once

#include "TestNetwork.h"

#include <QObject>

#include <memory>

// The base of a Qt Test case whose functions use the local test network: the network is made before the first
// function (a failure there ends the run), its servers' scripts and records are forgotten before each function,
// and it goes after the last. A case adds its own preparation in the two hooks; a failed check there counts as one
// in initTestCase() or init().
class TestNetworkCase : public QObject
{
    Q_OBJECT

protected:
    TestNetwork &network() const { return *m_network; }
    ScriptedServer &platform() const { return m_network->platform(); }
    ScriptedServer &cdn() const { return m_network->cdn(); }

    // Runs once, after the network is up.
    virtual void initNetworkTestCase() {}
    // Runs before each function, after the network was reset.
    virtual void initNetworkTest() {}

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

private:
    std::unique_ptr<TestNetwork> m_network;
};
