#include "support/NetworkDefaults.h"

#include <QNetworkProxyFactory>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QtGlobal>

#include <mutex>

namespace NetworkDefaults {
namespace {

std::mutex pendingMutex;
// The extra roots install() left for prepareTrust(); empty when there is nothing left to do.
QString pendingCaFile;

void installProxy()
{
    // Every thread started from here on (the synchronisation pass's, the HTTP thread Qt runs behind each
    // session, the hashing pool) gets Qt's own poll loop instead of GLib's; the main thread keeps GLib's
    // for the desktop integration. A download wakes those threads once for every few dozen KiB that
    // arrive, and GLib's loop costs far more per wake-up: with it, a 1 GiB download took twice the
    // processor time. Set before any of those threads exists: Qt reads the variable as each thread starts.
    if (qEnvironmentVariableIsEmpty("QT_NO_THREADED_GLIB"))
        qputenv("QT_NO_THREADED_GLIB", "1");
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

bool trust(const QString &extraCaFile)
{
    if (extraCaFile.isEmpty())
        return true;
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(extraCaFile, QSsl::Pem);
    if (extra.isEmpty())
        return false;
    // Not addCaCertificates(): in Qt 6.4 it switches off the on-demand loading of the system roots, after
    // which no public certificate verifies. Name the system store explicitly instead.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}

} // namespace

bool install(const QString &extraCaFile)
{
    installProxy();
    return trust(extraCaFile);
}

void installLazily(const QString &extraCaFile)
{
    installProxy();
    const std::lock_guard lock(pendingMutex);
    pendingCaFile = extraCaFile;
}

void prepareTrust()
{
    const std::lock_guard lock(pendingMutex);
    if (pendingCaFile.isEmpty())
        return;
    trust(pendingCaFile);
    pendingCaFile.clear();
}

} // namespace NetworkDefaults
