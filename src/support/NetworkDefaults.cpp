#include "NetworkDefaults.h"

#include <morvane/BuildSettings.h>

#include <QNetworkProxyFactory>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace NetworkDefaults {

bool install(const QString &extraCaFile)
{
    QNetworkProxyFactory::setUseSystemConfiguration(true);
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

bool install()
{
    return install(QString::fromUtf8(BuildSettings::extraCaFile));
}

} // namespace NetworkDefaults
