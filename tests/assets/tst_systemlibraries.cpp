// The system libraries the synchronisation loads at their first use: one that is missing fails with the text
// naming it, in the player's language, instead of the loader's own English words.
#include "assets/OpenSslLibrary.h"
#include "support/LibraryError.h"

#include <QTest>

class TestSystemLibraries : public QObject
{
    Q_OBJECT

private slots:
    void missingOpenSsl_data()
    {
        QTest::addColumn<QString>("crypto");
        QTest::addColumn<QString>("ssl");
        QTest::addColumn<QString>("description");

        QTest::newRow("libcrypto") << QStringLiteral("morvane-missing-crypto") << QStringLiteral("ssl")
                                   << QStringLiteral("Sistem kitaplığı yüklenemedi: libmorvane-missing-crypto.so.3");
        QTest::newRow("libssl") << QStringLiteral("crypto") << QStringLiteral("morvane-missing-ssl")
                                << QStringLiteral("Sistem kitaplığı yüklenemedi: libmorvane-missing-ssl.so.3");
    }

    void missingOpenSsl()
    {
        QFETCH(QString, crypto);
        QFETCH(QString, ssl);
        QFETCH(QString, description);
        try {
            OpenSslLibrary::load(crypto, ssl);
            QFAIL("loaded");
        } catch (const LibraryError &error) {
            QCOMPARE(error.description(), description);
        }
    }

    void systemOpenSslLoads()
    {
        const OpenSslLibrary library = OpenSslLibrary::load(QStringLiteral("crypto"), QStringLiteral("ssl"));
        QVERIFY(library.sha256 && library.contextSetStore);
    }
};

QTEST_GUILESS_MAIN(TestSystemLibraries)
#include "tst_systemlibraries.moc"
