#pragma once

#include "TestNetwork.h"
#include "model/LauncherModel.h"
#include "model/MemoryPreferences.h"
#include "platform/PlatformAPI.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// What the model tests against the scripted platform share: preferences in memory, the local test network, a
// factory that keeps every client it made, and a signed-in model.
class ModelFixture
{
public:
    static inline const QString userId = QStringLiteral("3f2b8c1e-9a4d-4e7b-8c21-5d6e7f809a1b");
    static constexpr int operationDeadline = 20000;

    ModelFixture() { m_network = std::make_unique<TestNetwork>(); }

    bool isValid() const { return m_network->isValid(); }
    QString error() const { return m_network->error(); }

    ScriptedServer &platform() { return m_network->platform(); }
    TestNetwork &network() { return *m_network; }

    // The clients the factory made, oldest first.
    QList<std::shared_ptr<PlatformAPI>> clients;
    // Given to every client the factory makes, when set.
    PlatformAPI::PackVersionSource packVersions;
    // What the models the fixture makes are given; tests set the client and data paths.
    LauncherSettings settings;
    MemoryPreferences preferences;

    LauncherModel::ApiFactory factory()
    {
        return [this](const QString &locale) {
            auto api = PlatformAPI::create(locale, SessionConfiguration::ephemeral(),
                                           QStringLiteral("https://platform.morvane.test"),
                                           QStringLiteral("cdn.morvane.test"));
            if (packVersions)
                api->setPackVersionSource(packVersions);
            clients.append(api);
            return api;
        };
    }

    std::unique_ptr<LauncherModel> makeModel()
    {
        return std::make_unique<LauncherModel>(settings, preferences, factory());
    }

    static QByteArray session(bool mfaEnabled = false, const QString &csrf = QStringLiteral("csrf-1"))
    {
        const QJsonObject user{{"id", userId},
                               {"username", "ayse"},
                               {"email", "ayse@example.org"},
                               {"gameAccount", "ayse01"},
                               {"mfaEnabled", mfaEnabled}};
        return QJsonDocument(QJsonObject{{"csrf", csrf}, {"user", user}}).toJson(QJsonDocument::Compact);
    }

    static QByteArray error(const QString &text)
    {
        return QJsonDocument(QJsonObject{{"error", text}}).toJson(QJsonDocument::Compact);
    }

    // Waits until the model's operation has ended; false when it did not end in time.
    static bool waitIdle(const LauncherModel &model)
    {
        return QTest::qWaitFor([&model] { return !model.busy(); }, operationDeadline);
    }

    // The platform's answers to a sign-in that succeeds: the login, and the session it opened.
    void scriptSignIn(bool mfaEnabled = false)
    {
        platform().answer("/api/login", ScriptedAnswer::json(200, "{}"));
        ScriptedAnswer confirmed = ScriptedAnswer::json(200, session(mfaEnabled));
        confirmed.headers.append(
            std::pair<QByteArray, QByteArray>("Set-Cookie", "__Host-gp_session=s-1; Path=/; Secure; HttpOnly"));
        platform().answer("/api/session", confirmed);
    }

    // Signs the model in against scripted answers and forgets what the servers saw.
    bool signIn(LauncherModel &model, bool mfaEnabled = false)
    {
        scriptSignIn(mfaEnabled);
        model.setIdentity(QStringLiteral("ayse"));
        model.setPassword(QStringLiteral("secret"));
        model.signIn();
        const bool signedIn = waitIdle(model) && model.account().has_value() && model.api() != nullptr;
        m_network->reset();
        return signedIn;
    }

    // The paths of the requests the platform has seen, in order.
    QList<QByteArray> requestTargets()
    {
        QList<QByteArray> targets;
        for (const RecordedRequest &request : platform().requests())
            targets.append(request.target);
        return targets;
    }

private:
    std::unique_ptr<TestNetwork> m_network;
};
