/*
 * Checks what the About screen shows. versionText should fall back to "1.0" and "1" when its
 * values are missing, empty or of the wrong kind. The running build's own text should have a
 * three-part version and a build in parentheses. The support and policy links come from built-in
 * defaults, then stored preferences, and for the terms link an environment variable ranks above
 * both.
 */
#include "support/TestEnvironment.h"

#include "platform/AboutLinks.h"
#include "platform/AppVersion.h"
#include "platform/Preferences.h"

#include <QRegularExpression>

class AboutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void versionFallbacks_data();
    void versionFallbacks();
    void thisBuildsVersion();
    void linksAreSettings();
};

void AboutTest::versionFallbacks_data() {
    QTest::addColumn<QVariant>("shortVersion");
    QTest::addColumn<QVariant>("buildNumber");
    QTest::addColumn<QString>("text");
    QTest::newRow("both") << QVariant("2.3") << QVariant("45") << "Version 2.3 (45)";
    QTest::newRow("no short version") << QVariant() << QVariant("45") << "Version 1.0 (45)";
    // A short version given as an int is rejected, while an int build number (row "build number as
    // a number") is printed as it stands.
    QTest::newRow("short version not text") << QVariant(2) << QVariant("45") << "Version 1.0 (45)";
    QTest::newRow("empty short version") << QVariant("") << QVariant("45") << "Version 1.0 (45)";
    // A missing or empty build number falls back to "1".
    QTest::newRow("no build number") << QVariant("2.3") << QVariant() << "Version 2.3 (1)";
    QTest::newRow("empty build number") << QVariant("2.3") << QVariant("") << "Version 2.3 (1)";
    QTest::newRow("build number as a number") << QVariant("2.3") << QVariant(7) << "Version 2.3 (7)";
    QTest::newRow("neither") << QVariant() << QVariant() << "Version 1.0 (1)";
}

void AboutTest::versionFallbacks() {
    QFETCH(QVariant, shortVersion);
    QFETCH(QVariant, buildNumber);
    QFETCH(QString, text);
    QCOMPARE(versionText(shortVersion, buildNumber), text);
}

void AboutTest::thisBuildsVersion() {
    // The pattern needs three dotted numbers, so the "1.0" fallback would fail here; the build
    // must supply a real version.
    QVERIFY(
        QRegularExpression(R"(^Version \d+\.\d+\.\d+ \(\S+\)$)").match(applicationVersionText()).hasMatch());
}

void AboutTest::linksAreSettings() {
    // Clearing stored preferences first keeps earlier runs from changing the defaults checked
    // below.
    Preferences().clear();
    const AboutLinks defaults = aboutLinks();
    QCOMPARE(defaults.supportEmail, "support@orvane.app");
    QCOMPARE(defaults.privacyPolicy, QUrl("https://orvane.app/privacy"));
    QCOMPARE(defaults.termsOfUse, QUrl("https://orvane.app/terms"));

    Preferences().setValue("ov.supportEmail", "help@example.org");
    // The terms link is set both as a preference and in the environment, so the comparison shows
    // which one wins.
    Preferences().setValue("ov.termsOfUseURL", "https://example.org/terms");
    qputenv("ORVANE_TERMS_URL", "https://example.org/env-terms");
    const AboutLinks configured = aboutLinks();
    // Unsetting right after the read keeps the variable out of later tests. The privacy link, set
    // by neither, keeps its default.
    qunsetenv("ORVANE_TERMS_URL");
    QCOMPARE(configured.supportEmail, "help@example.org");
    QCOMPARE(configured.privacyPolicy, QUrl("https://orvane.app/privacy"));
    QCOMPARE(configured.termsOfUse, QUrl("https://example.org/env-terms")); // the environment comes first
}

ORVANE_TEST_MAIN(AboutTest)
#include "AboutTest.moc"
