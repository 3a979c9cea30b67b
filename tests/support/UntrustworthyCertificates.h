#pragma once

#include "TestCertificateAuthority.h"

#include <QTest>

// Server certificates a client must refuse, one for each way a certificate can fail to prove a host's name: issued
// by an authority the client does not trust, for another name, or expired. A table of them:
//
//     void refusesCertificate_data() { UntrustworthyCertificates::addRows(); }
//     void refusesCertificate()
//     {
//         QFETCH(UntrustworthyCertificates::Fault, fault);
//         const auto identity = UntrustworthyCertificates::make(fault, network().authority(), host);
namespace UntrustworthyCertificates {

enum class Fault { OtherAuthority, OtherName, Expired };

inline void addRows()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("authority not trusted") << Fault::OtherAuthority;
    QTest::newRow("trusted, for another name") << Fault::OtherName;
    QTest::newRow("trusted, expired") << Fault::Expired;
}

// A certificate and key for host with the fault; trusted is the authority the client trusts.
inline TestCertificateAuthority::Identity make(Fault fault, const TestCertificateAuthority &trusted,
                                               const QString &host)
{
    switch (fault) {
    case Fault::OtherAuthority: {
        const TestCertificateAuthority stranger({host});
        return {stranger.serverCertificate(), stranger.serverKey()};
    }
    case Fault::OtherName:
        return trusted.issue({QStringLiteral("other.") + host}, CertificateAuthority::Validity::Current);
    case Fault::Expired:
        return trusted.issue({host}, CertificateAuthority::Validity::Expired);
    }
    return TestCertificateAuthority::Identity();
}

} // namespace UntrustworthyCertificates

Q_DECLARE_METATYPE(UntrustworthyCertificates::Fault)
