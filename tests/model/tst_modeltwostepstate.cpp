// Switching two-step verification on or off when the answer is lost or the server says it already is as asked
// (another window switched it): the model reads the session again and shows what the server now holds.
#include "ModelTestCase.h"
#include "PreparedModel.h"
#include "model/ModelTexts.h"
#include "support/NetworkError.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

enum class Switch { On, Off };
// AlreadyOn, AlreadyOff and WrongCode are refusals that arrive whole. Lost starts to arrive and is
// cut off, while Silent never comes, so only the request timeout ends it.
enum class Answer { AlreadyOn, AlreadyOff, WrongCode, Lost, Silent };
// What the session re-read finds: two-step verification on or off, a session the server no longer knows, or no
// answer that can be read.
enum class Reread { On, Off, Unknown, Lost };

const QString alreadyOn = QStringLiteral("İki aşamalı doğrulama zaten açık.");
const QString alreadyOff = QStringLiteral("İki aşamalı doğrulama zaten kapalı.");
const QString wrongCode = QStringLiteral("Kod yanlış.");

// The same broken answer serves the switch request and the session re-read. The body is a valid
// session with two-step verification on, yet no row may depend on that: the connection drops after
// 5 bytes, and the rows expect a ConnectionLost error instead.
ScriptedAnswer lostAnswer()
{
    ScriptedAnswer answer = ScriptedAnswer::json(200, ModelFixture::session(true));
    answer.cut = ScriptedAnswer::Cut::Drop;
    answer.cutAfterBytes = 5;
    return answer;
}

// The status decides what the model does next: the rows expect a re-read of the session after a
// 409, but none after a 400, because a wrong code leaves no doubt about what the server holds.
ScriptedAnswer answerOf(Answer answer)
{
    switch (answer) {
    case Answer::AlreadyOn:
        return ScriptedAnswer::json(409, ModelFixture::error(alreadyOn));
    case Answer::AlreadyOff:
        return ScriptedAnswer::json(409, ModelFixture::error(alreadyOff));
    case Answer::WrongCode:
        return ScriptedAnswer::json(400, ModelFixture::error(wrongCode));
    case Answer::Lost:
        return lostAnswer();
    case Answer::Silent:
        return ScriptedAnswer::silent();
    }
    // Each enumerator returns above, so this is reached only by a value outside the enum.
    return {};
}

ScriptedAnswer rereadOf(Reread reread)
{
    switch (reread) {
    // Both values share one answer, and the comparison supplies the flag: Reread::Off gives
    // session(false).
    case Reread::On:
    case Reread::Off:
        return ScriptedAnswer::json(200, ModelFixture::session(reread == Reread::On));
    case Reread::Unknown:
        return ScriptedAnswer::json(401, ModelFixture::error(QStringLiteral("Oturum bulunamadı.")));
    case Reread::Lost:
        return lostAnswer();
    }
    return {};
}

} // namespace

class TestModelTwoStepState : public ModelTestCase
{
    Q_OBJECT

private slots:
    void accountFollowsTheServerAfterAnUncertainSwitch_data()
    {
        QTest::addColumn<Switch>("asked");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<Reread>("reread"); // what the re-read finds, when there is one
        // Kept apart from the column before it because a row has to name a Reread value even when
        // no re-read is expected. The two wrong code rows name the opposite of the starting state,
        // so an unexpected re-read would also show up in mfaEnabled.
        QTest::addColumn<bool>("rereads");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("signedIn");
        // Compared only when signedIn is true; without an account there is no flag to read.
        QTest::addColumn<bool>("mfaEnabled");

        const QString connectionLost = NetworkError::sourceText(NetworkError::Kind::ConnectionLost);
        const QString timedOut = NetworkError::sourceText(NetworkError::Kind::TimedOut);
        // Switching on counts as failed even when the re-read finds it on, because the recovery
        // codes did not reach the player. Switching off has nothing to hand over, so the same
        // finding there is a plain success with the mfaDisabled text.
        const QString codesLost = ModelTexts::mfaOnCodesLost;
        const QString switchedOff = ModelTexts::mfaDisabled;
        // The account two-step verification is switched on for starts off, and the other way round.
        QTest::newRow("on, another window switched it on")
            << Switch::On << Answer::AlreadyOn << Reread::On << true << codesLost << true << true << true;
        QTest::newRow("on, answer lost after switching")
            << Switch::On << Answer::Lost << Reread::On << true << codesLost << true << true << true;
        QTest::newRow("on, no answer after switching")
            << Switch::On << Answer::Silent << Reread::On << true << codesLost << true << true << true;
        // The lost answer is the same as two rows earlier. Only the re-read differs: it finds the
        // switch never happened, so the original connection error is shown.
        QTest::newRow("on, answer lost before switching")
            << Switch::On << Answer::Lost << Reread::Off << true << connectionLost << true << true << false;
        QTest::newRow("on, refused but still off")
            << Switch::On << Answer::AlreadyOn << Reread::Off << true << alreadyOn << true << true << false;
        // With no readable re-read the model has nothing newer to go by: it keeps the account as
        // it was and shows the first error.
        QTest::newRow("on, re-read lost too")
            << Switch::On << Answer::Lost << Reread::Lost << true << connectionLost << true << true << false;
        // The 401 on the re-read ends the session, but the message stays that of the refused
        // switch.
        QTest::newRow("on, session gone")
            << Switch::On << Answer::AlreadyOn << Reread::Unknown << true << alreadyOn << true << false << false;
        QTest::newRow("on, wrong code") << Switch::On << Answer::WrongCode << Reread::On << false << wrongCode << true
                                        << true << false;
        // A refusal turns into success here, since the server already holds what was asked for.
        QTest::newRow("off, another window switched it off")
            << Switch::Off << Answer::AlreadyOff << Reread::Off << true << switchedOff << false << true << false;
        QTest::newRow("off, answer lost after switching")
            << Switch::Off << Answer::Lost << Reread::Off << true << switchedOff << false << true << false;
        QTest::newRow("off, no answer before switching")
            << Switch::Off << Answer::Silent << Reread::On << true << timedOut << true << true << true;
        QTest::newRow("off, wrong code") << Switch::Off << Answer::WrongCode << Reread::Off << false << wrongCode
                                         << true << true << true;
    }

    void accountFollowsTheServerAfterAnUncertainSwitch()
    {
        QFETCH(Switch, asked);
        QFETCH(Answer, answer);
        QFETCH(Reread, reread);
        QFETCH(bool, rereads);
        QFETCH(QString, message);
        QFETCH(bool, failed);
        QFETCH(bool, signedIn);
        QFETCH(bool, mfaEnabled);
        LauncherModel model(m_fixture->settings, m_fixture->preferences, [this](const QString &locale) {
            std::shared_ptr<PlatformAPI> api = m_fixture->factory()(locale);
            // Long enough for a loaded machine, short enough for the rows whose platform never answers.
            api->setRequestTimeout(1500ms);
            return api;
        });
        const bool switchingOn = asked == Switch::On;
        QVERIFY(m_fixture->signIn(model, !switchingOn));
        const MFAEnrollment enrollment{QStringLiteral("JBSWY3DPEHPK3PXP"), QByteArray("png")};
        if (switchingOn)
            prepare(model, [&](PreviewState &state) { state.enrollment = enrollment; });
        else
            model.setMfaPassword(QStringLiteral("secret"));
        model.setMfaCode(QStringLiteral("123456"));
        const QByteArray endpoint = switchingOn ? "/api/mfa/enable" : "/api/mfa/disable";
        platform().answer(endpoint, answerOf(answer));
        platform().answer("/api/session", rereadOf(reread));
        platform().answer("/api/logout", ScriptedAnswer::json(200, "{}"));

        if (switchingOn)
            model.enableMFA();
        else
            model.disableMFA();
        QVERIFY(ModelFixture::waitIdle(model));

        QList<QByteArray> expectedRequests{endpoint};
        if (rereads)
            expectedRequests.append("/api/session");
        if (rereads && reread == Reread::Unknown)
            expectedRequests.append("/api/logout");
        QCOMPARE(m_fixture->requestTargets(), expectedRequests);
        QCOMPARE(model.message(), message);
        QCOMPARE(model.failed(), failed);
        QCOMPARE(model.account().has_value(), signedIn);
        QVERIFY(model.mfaCode().isEmpty());
        QVERIFY(model.recoveryCodes().isEmpty());
        if (!signedIn)
            return;
        QCOMPARE(model.account()->mfaEnabled, mfaEnabled);
        // The enrollment stays only while two-step verification is off, so that another code can be tried.
        QCOMPARE(model.enrollment().has_value(), switchingOn && !mfaEnabled);
    }

    // What the player reads in every language when the recovery codes were lost.
    void codesLostIsTranslated_data()
    {
        QTest::addColumn<QString>("locale");
        // Several phrases share one cell, separated by '|', and each has to occur in the text.
        QTest::addColumn<QString>("words"); // words the text must hold in that language
        QTest::newRow("tr") << "tr"
                            << "MFA açık|kurtarma kodları|kapatıp yeniden açın";
        QTest::newRow("en") << "en"
                            << "two-step verification is on|recovery codes|off and on again";
        QTest::newRow("ru") << "ru"
                            << "включена|коды восстановления|снова включите";
    }

    void codesLostIsTranslated()
    {
        QFETCH(QString, locale);
        QFETCH(QString, words);
        auto model = m_fixture->makeModel();
        model->setLocale(locale);
        QVERIFY(m_fixture->signIn(*model));
        prepare(*model, [&](PreviewState &state) {
            state.enrollment = MFAEnrollment{QStringLiteral("JBSWY3DPEHPK3PXP"), QByteArray("png")};
        });
        model->setMfaCode(QStringLiteral("123456"));
        platform().answer("/api/mfa/enable", ScriptedAnswer::json(409, ModelFixture::error(alreadyOn)));
        platform().answer("/api/session", ScriptedAnswer::json(200, ModelFixture::session(true)));
        model->enableMFA();
        QVERIFY(ModelFixture::waitIdle(*model));
        for (const QString &word : words.split(u'|'))
            QVERIFY2(model->statusLine().contains(word, Qt::CaseInsensitive), qPrintable(model->statusLine()));
    }
};

QTEST_MAIN(TestModelTwoStepState)
#include "tst_modeltwostepstate.moc"
