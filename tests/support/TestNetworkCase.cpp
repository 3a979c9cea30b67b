/*
 * Makes or resets the network before calling the derived case's hook, in slots Qt Test invokes by
 * name.
 */
#include "TestNetworkCase.h"

#include <QTest>

void TestNetworkCase::initTestCase()
{
    m_network = std::make_unique<TestNetwork>();
    QVERIFY2(m_network->isValid(), qPrintable(m_network->error()));
    initNetworkTestCase();
}

void TestNetworkCase::init()
{
    m_network->reset();
    initNetworkTest();
}

void TestNetworkCase::cleanupTestCase()
{
    m_network.reset();
}
