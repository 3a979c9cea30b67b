/*
 * Builds one fixture for the whole test class and empties its network and client list before each
 * test.
 */
#include "ModelTestCase.h"

#include <QTest>

void ModelTestCase::initTestCase()
{
    m_fixture = std::make_unique<ModelFixture>();
    QVERIFY2(m_fixture->isValid(), qPrintable(m_fixture->error()));
}

void ModelTestCase::init()
{
    m_fixture->network().reset();
    m_fixture->clients.clear();
}

void ModelTestCase::cleanupTestCase()
{
    m_fixture.reset();
}
